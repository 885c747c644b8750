/*
 * Holds the table of --set keys that the download dialogues accept, checks a key and its value
 * against that table, and formats the settings part of --help from the same rows. SimSettings
 * builds the table once as a function-local static, from maker functions for each kind of value.
 * CheckSimSetting finds a row by exact key and checks the value according to the row's kind.
 * SimSettingsHelp wraps each row's help text under a fixed column. The step names for silent-at
 * and error-at come from one list of steps per family group, which supplies both their allowed
 * choices and their help text.
 */
#include "SimSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace zefra::sim {

namespace {

// Upper bounds for the millisecond settings (one hour) and the image-line settings.
constexpr long kMaxMs = 3600000;
constexpr long kMaxLine = 100000000;

using Kind = SimSetting::Kind;

// The answer steps of each family's dialogue, for silent-at (named in each dialogue's file).
const std::vector<std::pair<std::string, std::vector<std::string>>>& FamilySteps() {
  // Families whose dialogues have the same steps share one entry, and the entry's name lists them
  // the way the help prints them.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
      {"tessin", {"initiated", "flash-code", "reload", "programmed"}},
      {"veloma, calvent", {"ready", "erasing", "programming", "complete"}},
      {"pccard", {"ready", "successful", "ok", "revision"}},
      {"pramond", {"reset", "boot", "hex", "program-ok", "prompt", "start"}},
  };
  return steps;
}

// The union of all the steps in first-seen order, with duplicates dropped. Since silent-at and
// error-at accept this whole list, a step name passes the check for any family, not only for the
// family whose dialogue has that step.
std::vector<std::string> AllSteps() {
  std::vector<std::string> all;
  for (const auto& [family, steps] : FamilySteps())
    for (const auto& s : steps)
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
  return all;
}

// The '\n' before each group makes SimSettingsHelp start a new help line for each family group.
std::string StepsHelp() {
  std::string text = "give no answer at that step:";
  for (const auto& [family, steps] : FamilySteps()) {
    text += "\n" + family + ":";
    for (const auto& s : steps) text += " " + s;
  }
  return text;
}

// Comma-separated; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& i : items) text += (text.empty() ? "" : ", ") + i;
  return text;
}

// The rows of the table, one maker a kind.
SimSetting File(std::string key, std::string help, std::vector<std::string> families = {}) {
  // Path and Text rows have no range and no choices, so min, max and choices stay zero and empty.
  return SimSetting{std::move(key), Kind::Path, "FILE", std::move(help), std::move(families), 0, 0,
                    {}};
}
SimSetting Text(std::string key, std::string help, std::vector<std::string> families = {}) {
  return SimSetting{std::move(key), Kind::Text, "TEXT", std::move(help), std::move(families), 0, 0,
                    {}};
}
// min and max bound the accepted values inclusively; the caller names the value for the help (MS,
// N, BPS).
SimSetting Number(std::string key, std::string value, std::string help, long min, long max,
                  std::vector<std::string> families = {}) {
  return SimSetting{std::move(key), Kind::Number, std::move(value), std::move(help),
                    std::move(families), min, max, {}};
}
SimSetting Choice(std::string key, std::string value, std::string help,
                  std::vector<std::string> choices, std::vector<std::string> families = {}) {
  return SimSetting{std::move(key),      Kind::Choice, std::move(value), std::move(help),
                    std::move(families), 0,            0,                std::move(choices)};
}

// The same digit-only parse as on the command line: at most 10 digits, so stoll cannot overflow,
// then an inclusive range check. For example, "0" fails for error-at-line, whose minimum is 1.
bool IsWholeNumber(const std::string& v, long min, long max) {
  if (v.empty() || v.size() > 10 || !std::all_of(v.begin(), v.end(), ::isdigit)) return false;
  const long long n = std::stoll(v);
  return n >= min && n <= max;
}

}  // namespace

const std::vector<SimSetting>& SimSettings() {
  using F = std::vector<std::string>;
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // row order is the order of the help, and a row with an empty families list is shown without a
  // family prefix.
  static const std::vector<SimSetting> table = {
      File("image",
           "save each image the modem receives there (\"{n}\" becomes the modem's number)"),
      File("loader-image", "save the loader module it receives there", {"tessin"}),
      Number("program-ms", "MS",
             "how long programming takes before the completion answers (default 300)", 0,
             kMaxMs),
      Number("linger", "MS",
             "end the modem's dialogue MS milliseconds after a download; the program ends once "
             "every modem's has ended (default: the modem serves until the program is "
             "interrupted)",
             0, kMaxMs),
      Number("idle-ms", "MS",
             "download mode ends after MS milliseconds without a byte from the host and the "
             "modem answers AT commands again, as after an upgrade broken off (default 5000; "
             "0: never)",
             0, kMaxMs),
      Choice("silent-at", "STEP", StepsHelp(), AllSteps()),
      Choice("error-at", "STEP",
             "answer \"ERROR\" instead at that step (the steps of silent-at); the steps after "
             "it answer as before",
             AllSteps()),
      Number("error-at-line", "N", "answer \"ERROR\" after image line N and drop the image", 1,
             kMaxLine),
      Number("error-times", "K", "...in the first K passes only (default 1)", 0, kMaxLine),
      Number("stop-at-line", "N", "answer nothing more after image line N (the line is still read)",
             1, kMaxLine),
      Number("hangup-at-line", "N", "hang up after image line N; the device goes away", 1,
             kMaxLine),
      Number("flash-rate", "BPS",
             "take the download only while the host's line runs at BPS (other rates get "
             "\"ERROR\")",
             1, 4000000, F{"veloma", "calvent"}),
      Text("revision", "the revision line of at-i3 (default \"Version 3.20\")", {"pccard"}),
      Text("bitpump",
           "a second line of the revision answer (a bit pump that wants a note to the user "
           "starts with a letter and a 4, e.g. P4)",
           {"pccard"}),
      Choice("at-boot", "1", "already at the boot prompt: \"atz\" gets \"Boot>\"", {"0", "1"},
             {"pramond"}),
      Number("block-lines", "N", "a block-erase report every N image lines (default 16; 0: none)",
             0, kMaxLine, F{"pramond"}),
      Choice("split-reports", "1", "each block report comes in two pieces", {"0", "1"},
             {"pramond"}),
      Number("split-ms", "MS", "...split-ms apart (default 20)", 0, kMaxMs, F{"pramond"}),
      Choice("complete-early", "1",
             "\"Complete\" comes at once after the image, ahead of \"Erasing\" and "
             "\"Programming\"",
             {"0", "1"}, {"veloma", "calvent"}),
      Choice("joined-reports", "1",
             "the end of every other block-erase report comes in one read with the whole next "
             "report, as a host that reads late sees them",
             {"0", "1"}, {"pramond"}),
  };
  return table;
}

// A key must match a row exactly, with case; for an unknown key the error lists every valid key.
bool CheckSimSetting(const std::string& key, const std::string& value, std::string& error) {
  const auto& table = SimSettings();
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const SimSetting& s) { return s.key == key; });
  if (row == table.end()) {
    std::vector<std::string> keys;
    for (const auto& s : table) keys.push_back(s.key);
    error = "unknown setting " + key + " (--set takes " + Join(keys) + ")";
    return false;
  }
  // An empty value is refused for every kind, before the kind is looked at, and the message shows
  // the value's name, e.g. "--set linger wants a value (linger=MS)".
  if (value.empty()) {
    error = "--set " + key + " wants a value (" + key + "=" + row->value + ")";
    return false;
  }
  switch (row->kind) {
    case Kind::Path: {
      // Only the parent folder must exist, not the file. A bare file name has an empty parent and
      // is accepted. The error_code overload keeps is_directory from throwing, and an error counts
      // as no folder.
      const std::filesystem::path folder = std::filesystem::path(value).parent_path();
      std::error_code ec;
      if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        error = "--set " + key + ": no such folder " + folder.string();
        return false;
      }
      return true;
    }
    case Kind::Text:
      return true;
    case Kind::Number:
      if (IsWholeNumber(value, row->min, row->max)) return true;
      error = "--set " + key + " wants a number from " + std::to_string(row->min) + " to " +
              std::to_string(row->max) + ", not " + value;
      return false;
    case Kind::Choice:
      if (std::find(row->choices.begin(), row->choices.end(), value) != row->choices.end())
        return true;
      // Two choices read "wants 0 or 1"; more read "wants one of a, b, c".
      error = "--set " + key + " wants " + (row->choices.size() == 2 ? "" : "one of ") +
              (row->choices.size() == 2 ? row->choices[0] + " or " + row->choices[1]
                                        : Join(row->choices)) +
              ", not " + value;
      return false;
  }
  return true;
}

std::string SimSettingsHelp() {
  // Help text starts at column 24 and lines end by column 80.
  constexpr size_t kColumn = 24, kWidth = 80;
  std::string text;
  for (const auto& s : SimSettings()) {
    const std::string head = "  " + s.key + "=" + s.value;
    std::string body = s.help;
    // Rows tied to families get the family names as a prefix, e.g. "pccard: ...".
    if (!s.families.empty()) body = Join(s.families) + ": " + body;
    // Words wrapped to the width; a '\n' in the help starts a new line.
    std::vector<std::string> lines(1);
    std::string word;
    auto put = [&](const std::string& w) {
      if (w.empty()) return;
      // A word moves to a new line when the column plus the line plus a space plus the word would
      // pass 80. With the 24-column lead, a 50-character line still takes a 5-letter word
      // (24+50+1+5=80) but not a 6-letter one. A word too long for any line goes onto an empty
      // line, since an empty line always takes it.
      if (!lines.back().empty() && kColumn + lines.back().size() + 1 + w.size() > kWidth)
        lines.emplace_back();
      lines.back() += (lines.back().empty() ? "" : " ") + w;
    };
    for (const char c : body) {
      if (c == ' ' || c == '\n') {
        put(word);
        word.clear();
        // A '\n' always starts a new line, even right after a wrap; two in a row leave an empty
        // line.
        if (c == '\n') lines.emplace_back();
      } else {
        word += c;
      }
    }
    put(word);
    // A head longer than 22 characters gets a line of its own, and all its help lines are
    // indented. Otherwise the first help line follows the head padded to column 24: "  linger=MS"
    // is 11 characters, so 13 spaces follow it.
    if (head.size() + 2 > kColumn) text += head + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string lead = i == 0 && head.size() + 2 <= kColumn
                                   ? head + std::string(kColumn - head.size(), ' ')
                                   : std::string(kColumn, ' ');
      text += lead + lines[i] + "\n";
    }
  }
  return text;
}

}  // namespace zefra::sim
