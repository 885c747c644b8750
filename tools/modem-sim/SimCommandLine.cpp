/*
 * Turns the simulator's argument list into one ModemOptions per modem, and supplies the --help
 * text. Parsing runs in two passes. The first scans every argument for --help, the modem count and
 * the COM-number list, so the vector of modems can be sized before any other option is read. The
 * second walks the arguments in order and applies each option through a target that --for moves
 * between one modem and all of them. Values given with --set are checked against the settings
 * table as they are read, and a last check refuses settings on a modem that has no family; any
 * failure returns Error with a message in `error`.
 */
#include "SimCommandLine.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sstream>

#include "Dialogues.h"
#include "SimSettings.h"

namespace zefra::sim {

namespace {

// Upper bound of --modems; the error text at the count check spells out the same limit, so both
// change together.
constexpr int kMaxModems = 65;

// Parses a plain decimal string into out and reports whether it lies in [lo, hi]. Signs, spaces
// and the empty string fail the digit test, and more than 10 digits are refused before stoll, so
// the conversion cannot overflow a long long. out is written even when the range check then fails.
bool ToNumber(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), ::isdigit) || s.size() > 10) return false;
  out = std::stoll(s);
  return out >= lo && out <= hi;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "[CMD:]MS" -> command (lower case, may be empty) and milliseconds.
bool CommandAndMs(const std::string& v, std::string& cmd, uint32_t& ms) {
  // rfind takes the last colon, so "at:x:500" gives the command "at:x" and 500 ms. Without a colon
  // the whole value is the number and cmd stays empty, which the modem times from its start.
  const size_t colon = v.rfind(':');
  cmd = colon == std::string::npos ? "" : Lower(v.substr(0, colon));
  long long n;
  // The limit of one hour (3600000 ms) keeps the cast to uint32_t below exact.
  if (!ToNumber(colon == std::string::npos ? v : v.substr(colon + 1), 0, 3600000, n))
    return false;
  ms = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

// The fixed usage text is joined to the settings part that SimSettingsHelp builds from the table,
// so the --set keys listed in the help are the ones CheckSimSetting accepts.
std::string SimHelpText() {
  return std::string(R"(Usage: zefra-modem-sim [OPTIONS]

Simulated Korvo modems on pseudo-terminals, for trying upgrades without hardware.
Prints the device path of each modem on a line of its own, then the line
ZEFRA_PORTS=COM1=/dev/pts/N,... that makes zefra and zefra-cli find them, and
serves the modems until it is interrupted (Ctrl-C, SIGTERM), or until every
modem has hung up (--hangup, hangup-at-line) or ended its dialogue (linger).
A modem that has taken a download goes on answering and can be upgraded again.

A modem speaks AT command mode: a command ends with a carriage return, the
plain commands (at, at&f, ats0=0, atz, ath) are answered "OK", ate0/ate1 turn
the echo off and on, and every other command gets the --unknown answer.

Modems:
  -n, --modems N        number of modems (default 1); a Calvent rack is N modems
      --ports LIST      COM numbers to announce them as, e.g. 2,5 (default 1, 2, ...)
      --for I|all       the options after it apply to modem I (counted from 1)
                        only, or again to all modems

Behaviour:
      --family NAME     tessin, veloma, calvent, pccard or pramond: the family's
                        download dialogue, where one is built in
      --set KEY=VALUE   a setting of the family's download dialogue (repeatable;
                        the keys are listed below)
      --echo            echo the command characters it receives
      --rate BPS        answer only while the host's line is set to BPS bit/s
                        (repeatable; default: any rate)
      --ident CMD=TEXT  answer the command CMD (e.g. ati3) with TEXT and OK
                        (repeatable)
      --unknown TEXT    the answer to commands without one of their own
                        (default OK; ERROR is the other usual choice)
      --delay MS        pause MS milliseconds before every answer
      --paced           read the line no faster than the rate the host set
                        carries it (10 bits a byte): the device's buffer
                        plays the port's transmit queue, and the host's
                        writes wait when it is full, as on a real line

Faults:
      --silent              read everything, answer nothing
      --second-probe-only   no answer to at&f; ats0=0 and the rest are answered
      --ignore CMD          no answer to the command CMD (repeatable)
      --stall [CMD:]MS      stop reading for MS milliseconds after the command
                            CMD, or from the start (the host's writes then meet
                            a full queue)
      --hangup [CMD:]MS     hang up MS milliseconds after the command CMD, or
                            after the start; the device goes away
      --lock [CMD:]MS       take the device's lock MS milliseconds after the
                            command CMD, or after the start, as another program
                            would; the host's next open finds the port locked
                            (an open it holds meanwhile keeps the port)
      --stray [CMD:]MS      send an "OK" nobody asked for MS milliseconds after
                            the command CMD, or after the start
      --slow-ident MS       answer the identification commands (--ident) only
                            MS milliseconds after they came

  -h, --help            print this text and exit

Settings of the download dialogues (--set KEY=VALUE, every family unless named):
)") + SimSettingsHelp() + R"(
Examples:
  zefra-modem-sim -n 2 --ports 2,5 --echo --ident ati3=Tessin336 --for 2 --second-probe-only
  zefra-modem-sim --family veloma --ident "ati3=Veloma V.92 5.31" --set image=received.s37
)";
}

// Returns Help as soon as -h or --help appears anywhere, before the other options are checked.
// modems is replaced by count default entries; after an Error in the second pass it holds the
// options applied so far.
SimCommand ParseSimCommandLine(const std::vector<std::string>& args,
                               std::vector<ModemOptions>& modems, std::string& error) {
  // First the number of modems and their COM numbers, then every other option in order.
  long long count = 1;
  std::vector<int> ports;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return SimCommand::Help;
    // A repeated -n or --modems is checked each time, and the last one wins.
    if ((args[i] == "-n" || args[i] == "--modems") && i + 1 < args.size()) {
      if (!ToNumber(args[i + 1], 1, kMaxModems, count)) {
        error = "--modems wants a number from 1 to 65";
        return SimCommand::Error;
      }
    }
    // Every --ports list is appended to the same vector, so two of them give the concatenation. An
    // empty item, as in "2,,5", fails ToNumber.
    if (args[i] == "--ports" && i + 1 < args.size()) {
      std::stringstream in(args[i + 1]);
      std::string item;
      while (std::getline(in, item, ',')) {
        long long n;
        if (!ToNumber(item, 1, 255, n)) {
          error = "--ports wants COM numbers separated by commas, e.g. 2,5";
          return SimCommand::Error;
        }
        ports.push_back(static_cast<int>(n));
      }
    }
  }
  // A port list whose length differs from the count is accepted only when no -n or --modems was
  // written; the list then sets the count, so --ports 2,5 alone gives two modems, while --ports
  // 2,5 -n 3 is an error.
  if (!ports.empty() && static_cast<long long>(ports.size()) != count) {
    if (std::find(args.begin(), args.end(), "-n") == args.end() &&
        std::find(args.begin(), args.end(), "--modems") == args.end()) {
      count = static_cast<long long>(ports.size());
    } else {
      error = "--ports names " + std::to_string(ports.size()) + " ports for " +
              std::to_string(count) + " modems";
      return SimCommand::Error;
    }
  }
  // Each modem starts from the ModemOptions defaults. By the check above, a non-empty port list
  // has exactly one COM number per modem.
  modems.assign(static_cast<size_t>(count), ModemOptions{});
  for (size_t i = 0; i < ports.size(); ++i) modems[i].comNumber = ports[i];

  // apply runs its function on the modem chosen by the latest --for, or on all of them while
  // target is -1. An option therefore affects only the modems selected before it in the list.
  int target = -1;  // all
  auto apply = [&](const std::function<void(ModemOptions&)>& f) {
    for (size_t m = 0; m < modems.size(); ++m)
      if (target < 0 || static_cast<size_t>(target) == m) f(modems[m]);
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value by advancing the loop index, so the value is
    // not read again as an option. At the end of the list it sets the error and returns false.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " wants a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    // Already read in the first pass; ++i skips their value.
    if (a == "-n" || a == "--modems" || a == "--ports") {
      ++i;
    } else if (a == "--for") {
      if (!value(v)) return SimCommand::Error;
      long long n;
      // Modems are numbered from 1 on the command line and stored from 0, so --for 2 sets target
      // to 1.
      if (v == "all") target = -1;
      else if (ToNumber(v, 1, count, n)) target = static_cast<int>(n - 1);
      else {
        error = "--for wants all or a modem number from 1 to " + std::to_string(count);
        return SimCommand::Error;
      }
    } else if (a == "--family") {
      if (!value(v)) return SimCommand::Error;
      v = Lower(v);
      if (!IsFamilyName(v)) {
        error = "unknown family " + v + " (tessin, veloma, calvent, pccard, pramond)";
        return SimCommand::Error;
      }
      apply([&](ModemOptions& o) { o.family = v; });
    } else if (a == "--set") {
      if (!value(v)) return SimCommand::Error;
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--set wants KEY=VALUE";
        return SimCommand::Error;
      }
      // The pair is checked once, and only a valid pair is stored in each selected modem. A
      // repeated key overwrites the earlier value, and the key keeps its case.
      if (!CheckSimSetting(v.substr(0, eq), v.substr(eq + 1), error)) return SimCommand::Error;
      apply([&](ModemOptions& o) { o.settings[v.substr(0, eq)] = v.substr(eq + 1); });
    } else if (a == "--echo") {
      apply([](ModemOptions& o) { o.echo = true; });
    } else if (a == "--rate") {
      long long n;
      if (!value(v)) return SimCommand::Error;
      if (!ToNumber(v, 1, 4000000, n)) {
        error = "--rate wants a rate in bit/s";
        return SimCommand::Error;
      }
      // rates is a set, so repeated --rate options add up. An empty set, when no --rate was given,
      // means the modem answers at any rate.
      apply([&](ModemOptions& o) { o.rates.insert(static_cast<uint32_t>(n)); });
    } else if (a == "--ident") {
      if (!value(v)) return SimCommand::Error;
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--ident wants CMD=TEXT";
        return SimCommand::Error;
      }
      // The command is lowercased to match the lowercased incoming lines, while the text is kept
      // as written. Entries are appended, and the modem answers with the first match, so a second
      // entry for the same command is not used.
      apply([&](ModemOptions& o) { o.identity.emplace_back(Lower(v.substr(0, eq)), v.substr(eq + 1)); });
    } else if (a == "--unknown") {
      if (!value(v)) return SimCommand::Error;
      apply([&](ModemOptions& o) { o.unknownAnswer = v; });
    } else if (a == "--delay") {
      long long n;
      if (!value(v)) return SimCommand::Error;
      if (!ToNumber(v, 0, 3600000, n)) {
        error = "--delay wants milliseconds";
        return SimCommand::Error;
      }
      apply([&](ModemOptions& o) { o.answerDelayMs = static_cast<uint32_t>(n); });
    } else if (a == "--paced") {
      apply([](ModemOptions& o) { o.paced = true; });
    } else if (a == "--silent") {
      apply([](ModemOptions& o) { o.faults.silent = true; });
    } else if (a == "--second-probe-only") {
      apply([](ModemOptions& o) { o.faults.secondProbeOnly = true; });
    } else if (a == "--ignore") {
      if (!value(v)) return SimCommand::Error;
      // Lowercased so that it matches the lowercased command line.
      apply([&](ModemOptions& o) { o.faults.ignore.insert(Lower(v)); });
    } else if (a == "--slow-ident") {
      if (!value(v)) return SimCommand::Error;
      long long n;
      if (!ToNumber(v, 0, 3600000, n)) {
        error = "--slow-ident wants milliseconds";
        return SimCommand::Error;
      }
      apply([&](ModemOptions& o) { o.faults.identifyDelayMs = static_cast<uint32_t>(n); });
    } else if (a == "--stall" || a == "--hangup" || a == "--lock" || a == "--stray") {
      if (!value(v)) return SimCommand::Error;
      std::string cmd;
      uint32_t ms;
      // CommandAndMs lowercases CMD. An empty CMD times the fault from the modem's start.
      if (!CommandAndMs(v, cmd, ms)) {
        error = a + " wants [CMD:]MS";
        return SimCommand::Error;
      }
      // Each of these four faults keeps one command and one delay per modem, so a later option of
      // the same kind replaces the earlier one. --stall has no on/off flag: the modem acts on it
      // only when stallMs is nonzero, so --stall 0 has no effect.
      if (a == "--stall") {
        apply([&](ModemOptions& o) {
          o.faults.stallOn = cmd;
          o.faults.stallMs = ms;
        });
      } else if (a == "--stray") {
        apply([&](ModemOptions& o) {
          o.faults.stray = true;
          o.faults.strayOn = cmd;
          o.faults.strayDelayMs = ms;
        });
      } else if (a == "--lock") {
        apply([&](ModemOptions& o) {
          o.faults.lock = true;
          o.faults.lockOn = cmd;
          o.faults.lockDelayMs = ms;
        });
      } else {
        apply([&](ModemOptions& o) {
          o.faults.hangUp = true;
          o.faults.hangUpOn = cmd;
          o.faults.hangUpDelayMs = ms;
        });
      }
    } else {
      error = "unknown option " + a + " (see --help)";
      return SimCommand::Error;
    }
  }
  // Settings only mean something to a family's download dialogue.
  for (size_t m = 0; m < modems.size(); ++m) {
    // The check comes after all options, so --set may come before --family. A modem that got a
    // setting but never a family fails here, and the message names it by its 1-based number.
    if (!modems[m].settings.empty() && modems[m].family.empty()) {
      error = "--set needs --family: modem " + std::to_string(m + 1) +
              " has no download dialogue";
      return SimCommand::Error;
    }
  }
  return SimCommand::Run;
}

}  // namespace zefra::sim
