/*
 * Builds the table from COM numbers (1 to kMaxNumber) to device paths and answers lookups both
 * ways. FromSystem fills one map in a fixed order: ZEFRA_PORTS through AddFromList, then the user
 * file through AddFromFile, then the devices found under /dev through AddDevices. Add never
 * replaces a number that is already taken, and Assign gives a number only to a device not yet
 * mapped, so the earlier source wins. Refusals from the list and the file come back as entry and
 * reason pairs, which FromSystem turns into messages with DescribeRefusal.
 */
#include "serial/PortMap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/InputFile.h"
#include "core/Platform.h"

namespace zefra {

namespace fs = std::filesystem;

namespace {

// Strips whitespace at both ends; an all-blank string gives "". The cast to unsigned char keeps
// isspace defined for bytes above 127.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Devices named prefix + number under devDir, in numeric order.
std::vector<std::pair<int, std::string>> Numbered(const std::string& devDir,
                                                  const std::string& prefix) {
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  // The error_code form makes a missing or unreadable directory give no entries instead of
  // throwing.
  for (const auto& e : fs::directory_iterator(platform::PathFromUtf8(devDir), ec)) {
    const std::string name = platform::Utf8FromPath(e.path().filename());
    // The name must be longer than the prefix, so a bare "ttyS" is skipped and digits is never
    // empty.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    // The number comes from the digits, so "ttyUSB10" gets 10 and sorts after "ttyUSB2", where
    // text order would put it before.
    out.emplace_back(std::atoi(digits.c_str()), platform::Utf8FromPath(e.path()));
  }
  // Pairs compare by number first, then by path.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// For example, source "ZEFRA_PORTS", entry "COM99=/dev/x" and reason "COM99: out of range (COM1 to
// COM65)" give ZEFRA_PORTS: "COM99=/dev/x" left out: COM99: out of range (COM1 to COM65).
std::string DescribeRefusal(const std::string& source, const PortMap::Refusal& refusal) {
  return source + ": \"" + refusal.entry + "\" left out: " + refusal.reason;
}

bool PortMap::LooksLikePortName(const std::string& name) {
  // Four to twelve characters means "COM" plus 1 to 9 digits, so the value read later is at most
  // 999999999 and fits in a long.
  if (name.size() < 4 || name.size() > 12) return false;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  const std::string digits = name.substr(3);
  // digits holds at least one character here because of the length check. A leading zero is
  // refused, so "COM03" does not look like a port name.
  return std::all_of(digits.begin(), digits.end(), ::isdigit) && digits[0] != '0';
}

int PortMap::ParsePortName(const std::string& name) {
  if (!LooksLikePortName(name)) return 0;
  // Reads from just past "COM": "COM12" gives 12.
  const long n = std::atol(name.c_str() + 3);
  // "COM99" gives 99, which is above kMaxNumber, so the result is 0. A return of 0 therefore
  // covers both "not a name" and "out of range".
  return n >= 1 && n <= kMaxNumber ? static_cast<int>(n) : 0;
}

std::string PortMap::PortNameProblem(const std::string& name) {
  if (ParsePortName(name)) return {};
  // Tells "COM99" (the right shape, out of range) apart from "LPT1" or "COM0" (not a port name).
  if (LooksLikePortName(name))
    return name + ": out of range (COM1 to COM" + std::to_string(kMaxNumber) + ")";
  return name + ": not a port name (COM1 to COM" + std::to_string(kMaxNumber) + ")";
}

std::string PortMap::Add(const std::string& name, const std::string& device) {
  // The checks run in order (name, empty device, several entries, not an absolute path), and only
  // the first problem is reported.
  if (const std::string problem = PortNameProblem(name); !problem.empty()) return problem;
  if (device.empty()) return name + " names no device";
  // "COM1=/dev/pts/9;COM2=/dev/pts/8": two entries run together, not a device.
  if (device.find_first_of("=;,") != std::string::npos)
    return "more than one entry; separate them with commas";
  if (device[0] != '/') return device + " is not a device path (/dev/...)";
  const int n = ParsePortName(name);
  // A number taken by an earlier source or call is kept without a refusal, so a later duplicate is
  // dropped silently.
  if (entries_.count(n)) return {};  // an earlier source keeps its number
  entries_.emplace(n, device);
  return {};
}

std::vector<PortMap::Refusal> PortMap::AddFromList(const std::string& list) {
  std::vector<Refusal> bad;
  std::stringstream in(list);
  std::string item;
  // Splits on commas; blank items from ",," or a trailing comma are skipped and are not refused.
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    // Splits at the first '=' only: "COM1=/dev/a=b" leaves device "/dev/a=b", which Add then
    // refuses for its '='.
    std::string problem = eq == std::string::npos
                              ? "not COMn=DEVICE"
                              : Add(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)));
    if (!problem.empty()) bad.push_back({item, std::move(problem)});
  }
  return bad;
}

std::vector<PortMap::Refusal> PortMap::AddFromFile(const std::string& path) {
  std::vector<Refusal> bad;
  std::string text;
  // When no stream can be opened, text stays empty, so the file adds nothing and refuses nothing.
  if (std::FILE* f = OpenInputStream(path, nullptr)) {
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Everything from '#' to the end of the line is dropped before trimming, so a line holding
    // only a comment is skipped.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name, device, extra;
    // Fields are split on whitespace; a line holding only a name leaves device empty.
    fields >> name >> device;
    // If a third field can be read, the line has too many fields. The refused entry is the line
    // with its comment removed and its ends trimmed.
    std::string problem = device.empty()   ? "not COMn DEVICE"
                          : fields >> extra ? "more than COMn DEVICE"
                                            : Add(name, device);
    if (!problem.empty()) bad.push_back({line, std::move(problem)});
  }
  return bad;
}

void PortMap::AddDevices(const std::vector<std::string>& devices) {
  // A device already mapped by ZEFRA_PORTS or the file keeps its number; the others get free
  // numbers in the order given.
  for (const auto& d : devices)
    if (!NumberOf(d)) Assign(d);
}

int PortMap::Assign(const std::string& device) {
  if (int n = NumberOf(device)) return n;
  // Takes the lowest free number: with 1 and 3 taken, the device gets 2. When all kMaxNumber
  // numbers are taken, it returns 0 and the device stays unmapped.
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!entries_.count(n)) {
      entries_[n] = device;
      return n;
    }
  }
  return 0;
}

std::string PortMap::DeviceOf(const std::string& portName) const {
  // A name that does not parse becomes 0, which is never a key, because only numbers from 1 to
  // kMaxNumber are stored.
  auto it = entries_.find(ParsePortName(portName));
  return it == entries_.end() ? std::string() : it->second;
}

int PortMap::NumberOf(const std::string& device) const {
  // Compares path strings exactly, so a symlink and its target count as different devices.
  for (const auto& [n, d] : entries_)
    if (d == device) return n;
  return 0;
}

std::string PortMap::UserFilePath() {
  // Uses XDG_CONFIG_HOME first, then HOME plus "/.config". With neither set it returns "", and
  // FromSystem then reads no file.
  std::string base = platform::Environment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = platform::Environment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/Korvo/zefra-ports";
}

std::vector<std::string> PortMap::SerialDevicesPresent(const std::string& devDir,
                                                       const std::string& sysDir) {
  std::vector<std::string> out;
  // ttyACM devices come before ttyUSB devices, and both come before any ttyS device, so USB modems
  // get the lower free numbers.
  for (const char* prefix : {"ttyACM", "ttyUSB"})
    for (const auto& [n, path] : Numbered(devDir, prefix)) out.push_back(path);
  // Most machines list ttyS0..ttyS31 whatever is fitted; type 0 means no UART answered.
  for (const auto& [n, path] : Numbered(devDir, "ttyS")) {
    // Reads the number in sysDir/ttyS<n>/type. A missing file or unreadable contents leave the
    // extraction failing, and the device is left out.
    std::ifstream type(sysDir + "/ttyS" + std::to_string(n) + "/type");
    int t = 0;
    if (type >> t && t != 0) out.push_back(path);
  }
  return out;
}

PortMap PortMap::FromSystem(std::vector<std::string>* problems) {
  PortMap map;
  // The variable is read first, so its entries take their numbers before the user file can claim
  // them.
  if (const std::string list = platform::Environment("ZEFRA_PORTS"); !list.empty()) {
    for (const auto& bad : map.AddFromList(list))
      if (problems) problems->push_back(DescribeRefusal("ZEFRA_PORTS", bad));
  }
  const std::string file = UserFilePath();
  if (!file.empty()) {
    for (const auto& bad : map.AddFromFile(file))
      if (problems) problems->push_back(DescribeRefusal(file, bad));
  }
  // Devices found on the machine come last and only fill the numbers the two earlier sources left
  // free.
  map.AddDevices(SerialDevicesPresent());
  return map;
}

}  // namespace zefra
