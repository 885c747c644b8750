#pragma once
// Settings files and upgrade packages built byte by byte, independently of the engine's
// writer, so that tests can check the writer against them and feed readers files of every
// version.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zefra::test {

inline std::string Num(uint32_t n) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return b;
}

inline std::string Str(const std::string& s) {
  const uint64_t n = s.size();
  std::string b;
  if (n < 255) {
    b.push_back(static_cast<char>(n));
  } else if (n < 65534) {
    b += '\xFF';
    b.push_back(static_cast<char>(n & 0xFF));
    b.push_back(static_cast<char>(n >> 8));
  } else {
    b += "\xFF\xFF\xFF";
    b += Num(static_cast<uint32_t>(n));
  }
  return b + s;
}

inline std::string TagText(int version) {
  return "Korvo Zefra For Windows ZSP file " + std::to_string(version);
}

struct ZspField {
  const char* name;
  int version;
  bool number;
};

// File order of the record behind the tag.
inline const std::vector<ZspField>& ZspLayout() {
  static const std::vector<ZspField> layout = {
      {"m_nBaudRateIndex", 1, true},       {"m_nDataBitsIndex", 1, true},
      {"m_nFlowControlIndex", 1, true},    {"m_nParityIndex", 1, true},
      {"m_nStopBitsIndex", 1, true},       {"m_strSelectedModem", 1, false},
      {"m_strLoadModuleFile", 1, false},   {"m_strFirmwareFile", 1, false},
      {"m_strUserAtCommand", 2, false},    {"m_nModemFamily", 3, true},
      {"m_strBitPumpMessage", 4, false},   {"m_strFirmwareRevision", 4, false},
      {"m_strResponse1", 4, false},        {"m_strResponseTest", 4, false},
      {"m_strUserInfoMessage", 4, false},  {"m_strResponse3", 4, false},
      {"m_strUpgradeMessage", 4, false},   {"m_strWarningMessage", 4, false},
      {"m_strBrandName", 4, false},        {"m_strProductName", 4, false},
      {"m_strSupportPhone", 4, false},     {"m_bUpgradeAllRackModems", 5, true},
      {"m_strResponse2", 6, false},        {"m_strAtCommand2", 7, false},
      {"m_strAtCommand1", 7, false},       {"m_strAtCommand3", 7, false},
  };
  return layout;
}

// Values by member name; missing strings are empty and missing numbers 0.
struct ZspValues {
  std::map<std::string, std::string> text;
  std::map<std::string, uint32_t> number;
};

inline std::string ZspBytes(int version, const ZspValues& v = {}, int tagVersion = 0) {
  std::string b = Str(TagText(tagVersion ? tagVersion : version));
  for (const auto& f : ZspLayout()) {
    if (f.version > version) continue;
    if (f.number) {
      auto it = v.number.find(f.name);
      b += Num(it == v.number.end() ? 0 : it->second);
    } else {
      auto it = v.text.find(f.name);
      b += Str(it == v.text.end() ? std::string() : it->second);
    }
  }
  return b;
}

inline std::string MarkerBlock(const std::string& marker, uint32_t size) {
  return std::string(5, '\x02') + Str(marker) + Num(size);
}

struct PackagePieces {
  std::string program = "\x7f" "ELF program part";
  std::string settings = ZspBytes(7);
  bool withModule = true;
  std::string module = "S00600004844521B\r\nS9030000FC\r\n";
  std::string firmware = "S0030000FC\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\n";
};

// An upgrade executable in the layout the builder writes.
inline std::string PackageBytes(const PackagePieces& p) {
  std::string b = p.program + MarkerBlock("ZEFRA_EXE_END_OF_FILE", p.program.size());
  b += p.settings + MarkerBlock("ZEFRA_ZSP_END_OF_FILE", p.settings.size());
  uint32_t total = p.program.size() + p.settings.size() + p.firmware.size();
  if (p.withModule) {
    b += p.module + MarkerBlock("ZEFRA_MODULE_END_OF_FILE", p.module.size());
    total += p.module.size();
  }
  b += p.firmware + MarkerBlock("ZEFRA_FIRMWARE_END_OF_FILE", p.firmware.size());
  b += MarkerBlock("ZEFRA_EXE_FILE_GOOD", total);
  return b;
}

// A fresh directory for the files of one test; removed afterwards, and the current directory
// (which reading a settings file changes) restored.
class TempDir {
 public:
  TempDir() : saved_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zefra-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    // A new file rather than a truncated one: rewriting in place makes some file systems
    // flush on every close.
    std::error_code ec;
    std::filesystem::remove(File(name), ec);
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names of the entries of the directory, to see that nothing was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path saved_;
  std::string path_;
};

}  // namespace zefra::test
