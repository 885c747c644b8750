/*
 * Runs the built zefra-cli program through its new, inspect and set commands and checks exit
 * codes, messages and the exact bytes of the settings files it writes. Expected files come from
 * ZspBytes, built from a ZspValues map of numeric and text fields and a settings version. Most
 * tests read results back through InspectJson, which parses the JSON listing of inspect. Exit code
 * 0 means success, 1 a file that cannot be read or written, and 2 a usage error or refused value.
 * Each test works in its own TempDir so that leftover files can be counted.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "fakes/ZspBytes.h"

namespace zefra {
namespace {

using nlohmann::json;
using test::PackageBytes;
using test::PackagePieces;
using test::RunZefraCli;
using test::TempDir;
using test::ZspBytes;
using test::ZspValues;

const char* const kTessinText =
    "This update will increase the TESSIN's Maximum carrier speed from 28,800 bps to 33,600 bps.";

// Settings text as JSON shows it: Windows-1252, the five bytes it leaves unassigned as the
// code points of the same number, in UTF-8.
std::string AsUtf8(const std::string& bytes) {
  // Only bytes 0x80 to 0x9F are looked up here, indexed by the byte minus 0x80. Every other byte
  // keeps its own value as its code point.
  static const char32_t k80To9F[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out;
  for (unsigned char c : bytes) {
    // The unsigned char loop variable keeps bytes at 0x80 and above from turning negative, so the
    // range test and the index stay valid.
    const char32_t cp = c >= 0x80 && c < 0xA0 ? k80To9F[c - 0x80] : c;
    // Standard UTF-8: one byte below 0x80, two below 0x800, otherwise three. For example 0xF8
    // takes the two-byte form, 0xC0|0x03 and 0x80|0x38, giving C3 B8.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Code points from 0x800 upward take the three-byte form: four bits in the lead byte and six
      // in each of the two following bytes.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

json InspectJson(const std::string& path) {
  test::CliResult r = RunZefraCli({"inspect", path, "--json"});
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns json; a
  // failed run is reported and parsing still goes ahead.
  EXPECT_EQ(r.code, 0) << r.err;
  return json::parse(r.out);
}

TEST(CliNew, WritesTheFamilysNewDefaultsByteForByte) {
  struct Case {
    const char* family;
    uint32_t code;
    const char* product;
    const char* atCommand;
  };
  // Each family maps to its m_nModemFamily code and product name, and only tessin gets a user AT
  // command. The capitalised "PRAMOND" shows the family name is accepted in that form too.
  const Case cases[] = {{"tessin", 0, "Tessin", "AT%8QEX3958QEX3958"},
                        {"veloma", 1, "Veloma", ""},
                        {"calvent", 2, "Calvent", ""},
                        {"pccard", 3, "PC Card", ""},
                        {"PRAMOND", 4, "X2 56K", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    TempDir dir;
    test::CliResult r = RunZefraCli({"new", dir.File("n.zsp"), "--family", c.family});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ZspValues v;
    // Fields left out of v take ZspBytes' own values, so the comparison also checks that new
    // writes nothing else.
    v.number = {{"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}, {"m_nModemFamily", c.code}};
    v.text = {{"m_strLoadModuleFile", "NOFILE"},  {"m_strFirmwareFile", "NOFILE"},
              {"m_strUserAtCommand", c.atCommand}, {"m_strBrandName", "Korvo"},
              {"m_strProductName", c.product},     {"m_strSupportPhone", "800-555-0142"}};
    // The whole file must match a version 7 file built from these values, byte for byte.
    EXPECT_EQ(TempDir::Read(dir.File("n.zsp")), ZspBytes(7, v));
  }
}

TEST(CliNew, UsageErrors) {
  TempDir dir;
  // An unknown family, a missing --family and a missing path each count as a usage error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"new", dir.File("n.zsp"), "--family", "rack"},
        std::vector<std::string>{"new", dir.File("n.zsp")},
        std::vector<std::string>{"new", "--family", "tessin"}}) {
    test::CliResult r = RunZefraCli(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("zefra-cli: ", 0), 0u) << r.err;
  }
  // None of the three refused commands may create a file.
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(CliNew, ReplacesAnExistingFileOnlyWithForce) {
  TempDir dir;
  const std::string path = dir.Write("n.zsp", "someone's notes");
  // Without --force the existing file is kept and the command exits 1, not 2.
  test::CliResult r = test::RunZefraCliProgram({"new", path, "--family", "veloma"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "zefra-cli: " + path + " exists; give --force to replace it\n");
  EXPECT_EQ(TempDir::Read(path), "someone's notes");
  r = test::RunZefraCliProgram({"new", path, "--family", "veloma", "--force"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Byte 0 is skipped; the 34 bytes after it must be the version 7 header text, which shows the
  // file was replaced.
  EXPECT_EQ(TempDir::Read(path).substr(1, 34), "Korvo Zefra For Windows ZSP file 7");
}

// A save that fails where no file stood before leaves nothing "as it was".
TEST(CliNew, AFailedNewSaysNothingOfAFileThatWasNotThere) {
  TempDir dir;
  const std::string path = dir.File("n.zsp");
  // The limit holds for files only: the messages come back through a pipe.
  const std::string cmd = "sh -c \"trap '' XFSZ; ulimit -f 0; '" +
                          test::BuiltProgram("src/cli/zefra-cli") + "' new '" + path +
                          "' --family veloma\" 2>&1";
  // The shell ignores SIGXFSZ, so the write fails with EFBIG and is not killed. With ulimit -f 0
  // no byte can reach a file, and 2>&1 sends the messages into the pipe.
  std::FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string err;
  char buf[256];
  // Reads until fread returns 0, collecting all of stderr before pclose waits for the shell.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) err.append(buf, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "Zefra: Could not save " + path + ": File too large.\n");
  // The failed save must not leave a partly written file at the path.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A folder named as a file is said to be a folder.
TEST(CliInspect, AFolderIsCalledAFolder) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string what;
  } cases[] = {
      {{"inspect", dir.path()}, " is a folder, not a settings file or upgrade executable\n"},
      {{"set", dir.path(), "m_strBrandName=x"}, " is a folder, not a settings file\n"},
  };
  for (const auto& c : cases) {
    test::CliResult r = RunZefraCli(c.args);
    EXPECT_EQ(r.code, 1);
    // Only the text from the last "zefra-cli: " is compared, so any earlier lines in stderr do not
    // affect the test.
    const std::string last = r.err.substr(r.err.rfind("zefra-cli: "));
    EXPECT_EQ(last, "zefra-cli: " + dir.path() + c.what) << r.err;
  }
}

TEST(CliInspect, ReadsSettingsFilesOfEveryVersion) {
  // Covers every settings version from 1 to 7. Fields a version does not store must read back with
  // their defaults.
  for (int version = 1; version <= 7; ++version) {
    SCOPED_TRACE(version);
    TempDir dir;
    ZspValues v;
    v.number = {{"m_nBaudRateIndex", 9}, {"m_nModemFamily", 3}, {"m_bUpgradeAllRackModems", 1}};
    v.text = {{"m_strFirmwareFile", "fw.s37"}, {"m_strUserAtCommand", "AT&F"},
              {"m_strBrandName", "Brand"},     {"m_strResponse2", "OK"},
              {"m_strAtCommand1", "ATI1"}};
    json j = InspectJson(dir.Write("s.zsp", ZspBytes(version, v)));
    EXPECT_EQ(j["kind"], "settings");
    EXPECT_EQ(j["version"], version);
    EXPECT_FALSE(j.contains("package"));
    // Every version lists the same 26 fields, whether each was read from the file or defaulted.
    ASSERT_EQ(j["fields"].size(), 26u);
    const json& f = j["fields"];
    EXPECT_EQ(f["m_nBaudRateIndex"], 9);
    EXPECT_EQ(f["m_strFirmwareFile"], "fw.s37");
    // Each check pairs the first version that stores the field with the default shown for older
    // ones. m_strUserAtCommand, for example, is read from version 2 on.
    EXPECT_EQ(f["m_strUserAtCommand"], version >= 2 ? "AT&F" : "AT%8QEX3958QEX3958");
    EXPECT_EQ(f["m_nModemFamily"], version >= 3 ? 3 : 0);
    EXPECT_EQ(f["m_strBrandName"], version >= 4 ? "Brand" : "Korvo");
    EXPECT_EQ(f["m_bUpgradeAllRackModems"], version >= 5 ? 1 : 0);
    EXPECT_EQ(f["m_strResponse2"], version >= 6 ? "OK" : "");
    EXPECT_EQ(f["m_strAtCommand1"], version >= 7 ? "ATI1" : "ati7");
    if (version < 4) {
      // Before version 4 the upgrade message defaults to a text that begins with kTessinText;
      // rfind at position 0 checks that it is a prefix.
      EXPECT_EQ(f["m_strUpgradeMessage"].get<std::string>().rfind(kTessinText, 0), 0u);
    }
  }
}

TEST(CliInspect, StringsReadAsWindows1252Text) {
  std::string all;
  // All 256 byte values, including NUL and the 0x80 to 0x9F range that AsUtf8 looks up.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  TempDir dir;
  ZspValues v;
  v.text["m_strWarningMessage"] = all;
  json j = InspectJson(dir.Write("s.zsp", ZspBytes(7, v)));
  EXPECT_EQ(j["fields"]["m_strWarningMessage"].get<std::string>(), AsUtf8(all));
}

TEST(CliInspect, ReadsUpgradePackagesBuiltToTheLayout) {
  struct Case {
    const char* what;
    bool withModule;
    uint32_t family;
  };
  for (const Case& c : {Case{"Tessin with a loader module", true, 0},
                        Case{"Veloma without", false, 1}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PackagePieces p;
    p.withModule = c.withModule;
    ZspValues v;
    v.number["m_nModemFamily"] = c.family;
    p.settings = ZspBytes(5, v);
    const std::string bytes = PackageBytes(p);
    json j = InspectJson(dir.Write("Upgrade", bytes));
    EXPECT_EQ(j["kind"], "package");
    EXPECT_EQ(j["version"], 5);
    EXPECT_EQ(j["fields"]["m_nModemFamily"], c.family);
    const json& pk = j["package"];
    // The load module counts toward the sizes and the total only when the package has one.
    const uint32_t module = c.withModule ? p.module.size() : 0;
    EXPECT_EQ(pk["m_nExeSize"], p.program.size());
    EXPECT_EQ(pk["m_nSettingsSize"], p.settings.size());
    EXPECT_EQ(pk["m_nLoadModuleSize"], module);
    EXPECT_EQ(pk["m_nFirmwareSize"], p.firmware.size());
    EXPECT_EQ(pk["m_nPackageTotal"], p.program.size() + p.settings.size() + module + p.firmware.size());
    EXPECT_EQ(pk["m_bPackageValid"], 1);
    // The settings start 31 bytes after the program ends. A 1000-byte program puts them at offset
    // 1031.
    const size_t settingsAt = p.program.size() + 31;
    EXPECT_EQ(pk["settingsOffset"], settingsAt);
    EXPECT_EQ(bytes.substr(settingsAt, p.settings.size()), p.settings);
    if (c.withModule) {
      const size_t moduleAt = pk["loadModuleOffset"].get<size_t>();
      // The module follows the settings with the same 31-byte gap, and the firmware offset is
      // taken as reported.
      EXPECT_EQ(moduleAt, settingsAt + p.settings.size() + 31);
      EXPECT_EQ(bytes.substr(moduleAt, p.module.size()), p.module);
    } else {
      EXPECT_TRUE(pk["loadModuleOffset"].is_null());
    }
    EXPECT_EQ(bytes.substr(pk["firmwareOffset"].get<size_t>(), p.firmware.size()), p.firmware);
  }
}

TEST(CliInspect, InvalidFilesTellWhyAndExitWith1) {
  PackagePieces noTrailer;
  std::string corrupt = PackageBytes(noTrailer);
  // Cutting 29 bytes off the end leaves a file still seen as a package but damaged, so the last
  // case gets the package message instead of notOurs.
  corrupt.resize(corrupt.size() - 29);
  TempDir dir;
  struct Case {
    std::string bytes;
    std::string err;
  };
  const std::string notOurs =
      "zefra-cli: " + dir.File("f") + " is not a Zefra settings file or upgrade executable\n";
  const Case cases[] = {
      {ZspBytes(7, {}, 9), "Zefra: Invalid or Corrupt ZSP file\n" + notOurs},
      {"\x05short", "Zefra: Invalid or Corrupt ZSP file\n" + notOurs},
      {"plain text",
       "Zefra: Could not read " + dir.File("f") + ": unexpected end of file.\n" + notOurs},
      {corrupt, "Zefra: Corrupt or bad executable file\nzefra-cli: " + dir.File("f") +
                    " holds a damaged upgrade package\n"},
  };
  for (const auto& c : cases) {
    test::CliResult r = RunZefraCli({"inspect", dir.Write("f", c.bytes), "--json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // A missing file gets only the open error, with no second zefra-cli line after it.
  test::CliResult r = RunZefraCli({"inspect", dir.File("missing.zsp")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Zefra: Could not open " + dir.File("missing.zsp") + ": No such file or directory.\n");
}

TEST(CliInspect, TheListingShowsEveryField) {
  TempDir dir;
  ZspValues v;
  v.text["m_strUserInfoMessage"] = "two\r\nlines";
  test::CliResult r = RunZefraCli({"inspect", dir.Write("s.zsp", ZspBytes(6, v))});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Settings file, settings version 6\n"), std::string::npos);
  EXPECT_NE(r.out.find("m_strUserInfoMessage"), std::string::npos);
  // The listing prints text fields quoted, with CR and LF escaped, so a two-line value stays on
  // one line.
  EXPECT_NE(r.out.find("\"two\\r\\nlines\""), std::string::npos);
  EXPECT_NE(r.out.find("m_strAtCommand3"), std::string::npos);
}

TEST(CliSet, ChangesFieldsAndWritesVersion7) {
  TempDir dir;
  ZspValues old;
  old.number = {{"m_nBaudRateIndex", 14}, {"m_nModemFamily", 1}};
  old.text = {{"m_strFirmwareFile", "fw.s37"}};
  const std::string path = dir.Write("s.zsp", ZspBytes(3, old));
  // The arguments carry backslash escapes: \r\n becomes CR LF, a doubled backslash becomes one,
  // and the unknown \x stays as written. The UTF-8 letter ø is stored as the single byte 0xF8.
  test::CliResult r = RunZefraCli({"set", path, "m_nBaudRateIndex=7", "m_nStopBitsIndex=1",
                                   "m_strWarningMessage=Line 1\\r\\nC:\\\\dir \\x",
                                   "m_strBrandName=K\xC3\xB8rvo", "m_strAtCommand2="});
  ASSERT_EQ(r.code, 0) << r.err;

  // A set rewrites a version 3 file as version 7. Fields the old file held are kept and the fields
  // it lacked get their reading defaults.
  ZspValues expected = old;
  expected.number["m_nBaudRateIndex"] = 7;
  expected.number["m_nStopBitsIndex"] = 1;
  expected.text["m_strWarningMessage"] = "Line 1\r\nC:\\dir \\x";
  expected.text["m_strBrandName"] = "K\xF8rvo";
  // The fields of versions 4 to 7 hold their reading defaults.
  expected.text["m_strProductName"] = "Tessin";
  expected.text["m_strSupportPhone"] = "800-555-0142";
  expected.text["m_strAtCommand1"] = "ati7";
  expected.text["m_strAtCommand3"] = "ati9";
  const std::string bytes = TempDir::Read(path);
  // The upgrade message takes its reading default: the Tessin text.
  ASSERT_NE(bytes.find(kTessinText), std::string::npos);
  // Subtracting 3 and adding it back gives the position where kTessinText was found. The upgrade
  // message is taken from the written file so that the full default does not have to be restated.
  const size_t at = bytes.find(kTessinText) - 3;
  expected.text["m_strUpgradeMessage"] = bytes.substr(at + 3, 833);
  EXPECT_EQ(bytes, ZspBytes(7, expected));
  // Only the settings file is left in the folder, so no temporary file remains.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zsp"});
}

TEST(CliSet, BadArgumentsLeaveTheFileUntouched) {
  const std::vector<std::string> bad = {
      "m_strNoSuchField=1", "m_nBaudRateIndex=abc",      "m_nBaudRateIndex=4294967296",
      "m_nBaudRateIndex=",  "m_nBaudRateIndex=-2147483649", "m_nBaudRateIndex=0x10",
      "no equals sign",     "m_strBrandName=\xE5\x9B\xBA",  // a CJK letter has no byte
  };
  for (const auto& arg : bad) {
    SCOPED_TRACE(arg);
    TempDir dir;
    const std::string path = dir.Write("s.zsp", ZspBytes(2));
    // A valid change comes first; the unchanged file at the end shows that nothing is applied when
    // any argument is refused.
    test::CliResult r = RunZefraCli({"set", path, "m_nParityIndex=1", arg});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("zefra-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(TempDir::Read(path), ZspBytes(2));
  }
}

// Each value is checked against what the field means: the refusal names the field, the value
// and what is allowed, and the file stays as it was.
TEST(CliSet, ValuesOutsideAFieldsMeaningAreRefused) {
  struct Case {
    std::string arg;
    std::string allowed;
  };
  const Case cases[] = {
      {"m_nModemFamily=9", "modem family is 0 to 4 (0 \"Tessin\", 1 \"Veloma\", 2 \"Calvent rack\", "
                           "3 \"PC Card Veloma\", 4 \"Pramond 56k\")"},
      {"m_nBaudRateIndex=-1", "is 0 to 14 (0 \"110\""},
      {"m_nBaudRateIndex=999", "14 \"Auto\")"},
      {"m_nFlowControlIndex=1", "flow control is 0 (0 \"HARDWARE\")"},
      {"m_nParityIndex=5", "parity is 0 to 4"},
      {"m_nDataBitsIndex=2", "data bits is 0 to 1"},
      {"m_bUpgradeAllRackModems=2", "is 0 to 1 (0 \"off\", 1 \"on\")"},
      {"m_strFirmwareRevision=" + std::string(16, 'v'), "at most 15 characters"},
      {"m_strBrandName=" + std::string(81, 'b'), "at most 80 characters"},
      {"m_strProductName=" + std::string(81, 'p'), "at most 80 characters"},
      {"m_strSupportPhone=" + std::string(31, '5'), "at most 30 characters"},
      {"m_strAtCommand1=ATI3\\r\\nATI4", "any text on one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    TempDir dir;
    const std::string path = dir.Write("s.zsp", ZspBytes(7));
    test::CliResult r = test::RunZefraCliProgram({"set", path, "m_nParityIndex=1", c.arg});
    EXPECT_EQ(r.code, 2);
    // Every refusal starts with the argument as typed and " is refused (", and the allowed range
    // follows inside the parentheses.
    EXPECT_EQ(r.err.rfind("zefra-cli: " + c.arg + " is refused (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.allowed), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::Read(path), ZspBytes(7));
  }
}

TEST(CliSet, TheEdgesOfEachRangeAreTaken) {
  TempDir dir;
  const std::string path = dir.Write("s.zsp", ZspBytes(7));
  // Each value sits on the edge of its allowed range, the maximum string lengths included, and all
  // of them must be taken in one call.
  test::CliResult r = RunZefraCli(
      {"set", path, "m_nModemFamily=4", "m_nBaudRateIndex=14", "m_nParityIndex=0",
       "m_strFirmwareRevision=" + std::string(15, 'v'), "m_strBrandName=" + std::string(80, 'b'),
       "m_strSupportPhone=" + std::string(30, '5'), "m_strWarningMessage=a\\r\\nb",
       "m_bUpgradeAllRackModems=1"});
  ASSERT_EQ(r.code, 0) << r.err;
  json f = InspectJson(path)["fields"];
  EXPECT_EQ(f["m_nModemFamily"], 4);
  EXPECT_EQ(f["m_strBrandName"], std::string(80, 'b'));
  EXPECT_EQ(f["m_strWarningMessage"], "a\r\nb");
}

TEST(CliSet, UnknownNamesGetASuggestion) {
  TempDir dir;
  const std::string path = dir.Write("s.zsp", ZspBytes(7));
  // A wrong case, a missing letter and a missing prefix all lead to the same suggestion.
  for (const std::string typed : {"m_strFirmwarefile", "m_strFirmwreFile", "FirmwareFile"}) {
    test::CliResult r = RunZefraCli({"set", path, typed + "=fw.s37"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zefra-cli: unknown field name " + typed +
                         "; did you mean m_strFirmwareFile? ('zefra-cli fields' lists them)\n");
  }
  test::CliResult r = RunZefraCli({"set", path, "colour=blue"});
  // With no close name there is no suggestion, only the pointer to the fields command.
  EXPECT_EQ(r.err, "zefra-cli: unknown field name colour ('zefra-cli fields' lists them)\n");
  EXPECT_EQ(TempDir::Read(path), ZspBytes(7));
}

TEST(CliSet, AnInvalidFileIsNotRewritten) {
  TempDir dir;
  const std::string path = dir.Write("s.zsp", ZspBytes(7, {}, 8));
  test::CliResult r = RunZefraCli({"set", path, "m_nParityIndex=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Zefra: Invalid or Corrupt ZSP file\nzefra-cli: " + path +
                       " is not a Zefra settings file\n");
  // An invalid file exits 1 and is left exactly as it was.
  EXPECT_EQ(TempDir::Read(path), ZspBytes(7, {}, 8));
}

TEST(CliProgram, ExitCodesOfTheProgram) {
  TempDir dir;
  // The program is run through the shell by its build path, so the exit code is the process's own.
  const std::string cli = ZEFRA_BINARY_DIR "/src/cli/zefra-cli";
  const std::string good = dir.Write("good.zsp", ZspBytes(7));
  const std::string bad = dir.Write("bad.zsp", "nonsense");
  struct Case {
    std::string args;
    int code;
  };
  const Case cases[] = {{"inspect '" + good + "' --json", 0},
                        {"inspect '" + bad + "'", 1},
                        {"set '" + good + "' m_nNothing=1", 2},
                        {"inspect", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // std::system returns a wait status; WIFEXITED confirms a normal exit before WEXITSTATUS reads
    // the code.
    int status = std::system((cli + " " + c.args + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
  }
}

}  // namespace
}  // namespace zefra
