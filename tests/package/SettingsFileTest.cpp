/*
 * Tests how a CZefraDoc settings record gets its defaults and how it is written to and read from a
 * ZSP settings file. Construction values, ApplyNewDefaults and the reading defaults for fields an
 * older version lacks are checked field by field. This goes through RecordFields, whose entries
 * point at the record's string or number members. Files are built with ZspBytes for versions 1 to
 * 7. The tests check the result codes, the message boxes the front end collects, and the flags and
 * working directory left after a read or write. They also check that failed or refused saves leave
 * the file on disk unchanged.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "DocFixture.h"
#include "package/RecordDefaults.h"
#include "package/RecordFields.h"
#include "package/SettingsFile.h"

namespace zefra {
namespace {

using test::Num;
using test::Str;
using test::TempDir;
using test::ZspBytes;
using test::ZspValues;

class SettingsFile : public test::DocFixture {};

// Distinct values for every field, so a field read into the wrong member shows.
ZspValues DistinctValues() {
  ZspValues v;
  // Numbers start at 3 and rise by one per field. No two number fields then hold the same value,
  // and none equals the 0 a field gets when a version does not store it.
  uint32_t n = 3;
  for (const auto& f : test::ZspLayout()) {
    if (f.number) {
      v.number[f.name] = n++;
    } else {
      v.text[f.name] = std::string("value of ") + f.name;
    }
  }
  return v;
}

std::string TextOf(const SettingsRecord& r, const std::string& name) {
  // The field is looked up by name and applied to the record as a pointer to member, so only names
  // that RecordFields knows can be passed.
  return r.*(FindRecordField(name)->text);
}
int NumberOf(const SettingsRecord& r, const std::string& name) {
  return r.*(FindRecordField(name)->number);
}

TEST(RecordDefaults, TessinUpgradeTextHasItsShape) {
  const std::string& t = kTessinUpgradeText;
  EXPECT_EQ(t.size(), 833u);
  EXPECT_EQ(t.rfind("This update will increase the TESSIN's Maximum carrier speed from 28,800 bps "
                    "to 33,600 bps.", 0),
            0u);
  // Two paragraphs, each ending in two line feeds, and no other line feeds.
  size_t first = t.find("\n\n");
  ASSERT_NE(first, std::string::npos);
  // Searching on after the first pair must reach the final pair: no single line feed stands
  // anywhere in between.
  EXPECT_EQ(t.find('\n', first + 2), t.size() - 2);
  EXPECT_EQ(t.substr(t.size() - 2), "\n\n");
  for (const char* part : {"16.6%", "33.6 Kbps", "Windows 95 INF file", "README"}) {
    EXPECT_NE(t.find(part), std::string::npos) << part;
  }
}

TEST(RecordDefaults, SupportNumberIsAreaCodeExchangeAndNumber) {
  const std::string phone = kSupportPhone;
  ASSERT_EQ(phone.size(), 12u);
  for (size_t i = 0; i < phone.size(); ++i) {
    // Twelve characters with hyphens at indices 3 and 7 give three digits, three digits and four
    // digits.
    if (i == 3 || i == 7) {
      EXPECT_EQ(phone[i], '-');
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(phone[i]))) << phone;
    }
  }
}

TEST(RecordDefaults, ConstructionValues) {
  CZefraDoc doc;
  EXPECT_EQ(doc.m_nModemFamily, 0);
  EXPECT_EQ(doc.m_nLoadedModemType, -1);
  EXPECT_EQ(doc.m_dwTapiApiVersion, 0x10004u);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);
  EXPECT_EQ(doc.m_bWin98OrNT, 1);
  EXPECT_EQ(doc.m_astrLineNames.size(), 66u);
  EXPECT_EQ(doc.m_astrPortNames.size(), 66u);
  EXPECT_EQ(doc.m_astrLog.size(), 1639u);
  for (const auto& f : RecordFields()) {
    if (!f.IsNumber()) {
      EXPECT_TRUE((doc.*f.text).empty()) << f.name;
    }
  }
  EXPECT_EQ(doc.m_bSettingsLoaded, 0);
  EXPECT_EQ(doc.m_bUpgradeAllRackModems, 0);
}

TEST(RecordDefaults, NewDefaultsPerFamily) {
  struct Case {
    int family;
    const char* product;
    const char* atCommand;
  };
  const Case cases[] = {{0, "Tessin", "AT%8QEX3958QEX3958"},
                        {1, "Veloma", ""},
                        {2, "Calvent", ""},
                        {3, "PC Card", ""},
                        {4, "X2 56K", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    CZefraDoc doc;
    for (const auto& f : RecordFields()) {
      // Every text field is set to "old" first. This shows which fields ApplyNewDefaults sets,
      // which it empties, and which, like m_strSelectedModem, it leaves alone.
      if (!f.IsNumber()) doc.*f.text = "old";
    }
    doc.m_bUpgradeAllRackModems = 1;
    ApplyNewDefaults(doc, c.family);
    EXPECT_EQ(doc.m_nModemFamily, c.family);
    EXPECT_EQ(doc.m_strProductName, c.product);
    EXPECT_EQ(doc.m_strUserAtCommand, c.atCommand);
    EXPECT_EQ(doc.m_nBaudRateIndex, 14);
    EXPECT_EQ(doc.m_nDataBitsIndex, 0);
    EXPECT_EQ(doc.m_nFlowControlIndex, 0);
    EXPECT_EQ(doc.m_nParityIndex, 4);
    EXPECT_EQ(doc.m_nStopBitsIndex, 0);
    EXPECT_EQ(doc.m_strSelectedModem, "old");
    EXPECT_EQ(doc.m_strLoadModuleFile, "NOFILE");
    EXPECT_EQ(doc.m_strFirmwareFile, "NOFILE");
    EXPECT_EQ(doc.m_strBrandName, "Korvo");
    EXPECT_EQ(doc.m_strSupportPhone, kSupportPhone);
    EXPECT_EQ(doc.m_bUpgradeAllRackModems, 0);
    EXPECT_EQ(doc.m_bAutoConfigure, 1);
    for (const char* emptied :
         {"m_strBitPumpMessage", "m_strFirmwareRevision", "m_strResponse1", "m_strResponse2",
          "m_strResponse3", "m_strResponseTest", "m_strUserInfoMessage", "m_strUpgradeMessage",
          "m_strWarningMessage", "m_strAtCommand1", "m_strAtCommand2", "m_strAtCommand3"}) {
      EXPECT_EQ(TextOf(doc, emptied), "") << emptied;
    }
  }
}

TEST_F(SettingsFile, AnEmptyVersion7RecordIs82Bytes) {
  doc.m_nBaudRateIndex = 14;
  doc.m_nParityIndex = 4;
  doc.m_nModemFamily = 2;
  const std::string path = dir.File("empty.zsp");
  ASSERT_EQ(Save(path), DocFileResult::Ok);
  const std::string bytes = TempDir::Read(path);
  // Only three numbers are non-zero and every string is empty, so the size is the fixed minimum of
  // a version-7 record.
  EXPECT_EQ(bytes.size(), 82u);
  ZspValues v;
  v.number = {{"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}, {"m_nModemFamily", 2}};
  EXPECT_EQ(bytes, ZspBytes(7, v));
  // The record opens with the tag's length byte, 0x22 = 34, and the tag's 34 characters. The first
  // number therefore starts at byte 35, the split the tag test below relies on.
  EXPECT_EQ(bytes.substr(0, 1), "\x22");
  EXPECT_EQ(bytes.substr(35, 4), Num(14));  // the serial indices start at byte 35
  // Byte 51 is the fifth four-byte number from byte 35, and the four numbers after the baud index
  // are 0 here.
  EXPECT_EQ(bytes.substr(51, 4), Num(0));
  // An empty string takes a single zero length byte.
  EXPECT_EQ(bytes[55], '\0');               // the first string at byte 55
}

TEST_F(SettingsFile, AVersion1FileOf58BytesTakesTheReadingDefaults) {
  ZspValues v;
  v.number = {{"m_nBaudRateIndex", 7}, {"m_nParityIndex", 1}};
  const std::string bytes = ZspBytes(1, v);
  ASSERT_EQ(bytes.size(), 58u);
  doc.m_nModemFamily = 3;
  ASSERT_EQ(OpenBytes(bytes), DocFileResult::Ok);
  EXPECT_EQ(doc.m_nFormatVersion, 1);
  EXPECT_EQ(doc.m_nBaudRateIndex, 7);
  EXPECT_EQ(doc.m_nParityIndex, 1);
  // Version 1 does not hold the family, so reading leaves the value set before the open. Fields
  // version 1 lacks take the reading defaults checked below.
  EXPECT_EQ(doc.m_nModemFamily, 3);  // not stored: keeps its value
  EXPECT_EQ(doc.m_strUserAtCommand, "AT%8QEX3958QEX3958");
  EXPECT_EQ(doc.m_strAtCommand1, "ati7");
  EXPECT_EQ(doc.m_strAtCommand2, "ati3");
  EXPECT_EQ(doc.m_strAtCommand3, "ati9");
  EXPECT_EQ(doc.m_strBrandName, "Korvo");
  EXPECT_EQ(doc.m_strProductName, "Tessin");
  EXPECT_EQ(doc.m_strUpgradeMessage, kTessinUpgradeText);
  EXPECT_EQ(doc.m_strSupportPhone, kSupportPhone);
  EXPECT_TRUE(ui.boxes.empty());
}

// Every version reads the fields it stores; every later field holds its reading default,
// whatever it held before.
TEST_F(SettingsFile, EveryVersionReadsItsFieldsAndDefaultsTheRest) {
  const ZspValues values = DistinctValues();
  const std::map<std::string, std::string> textDefaults = {
      {"m_strUserAtCommand", "AT%8QEX3958QEX3958"},
      {"m_strBitPumpMessage", ""},
      {"m_strFirmwareRevision", ""},
      {"m_strResponse1", ""},
      {"m_strResponseTest", ""},
      {"m_strUserInfoMessage", ""},
      {"m_strResponse3", ""},
      {"m_strUpgradeMessage", kTessinUpgradeText},
      {"m_strWarningMessage", ""},
      {"m_strBrandName", "Korvo"},
      {"m_strProductName", "Tessin"},
      {"m_strSupportPhone", kSupportPhone},
      {"m_strResponse2", ""},
      {"m_strAtCommand2", "ati3"},
      {"m_strAtCommand1", "ati7"},
      {"m_strAtCommand3", "ati9"},
  };
  for (int version = 1; version <= 7; ++version) {
    SCOPED_TRACE(version);
    CZefraDoc fresh;
    // The document is reset for each version and then filled with 99 and "stale". Any field a
    // version does not store must be overwritten by its reading default, not keep a stale value.
    doc = fresh;
    for (const auto& f : RecordFields()) {
      if (f.IsNumber()) {
        doc.*f.number = 99;
      } else {
        doc.*f.text = "stale";
      }
    }
    ASSERT_EQ(OpenBytes(ZspBytes(version, values)), DocFileResult::Ok);
    EXPECT_EQ(doc.m_nFormatVersion, version);
    for (const auto& f : test::ZspLayout()) {
      SCOPED_TRACE(f.name);
      // f.version is the first format version that stores the field.
      if (f.version <= version) {
        if (f.number) {
          EXPECT_EQ(NumberOf(doc, f.name), static_cast<int>(values.number.at(f.name)));
        } else {
          EXPECT_EQ(TextOf(doc, f.name), values.text.at(f.name));
        }
      } else if (f.number) {
        // The family is the one number an older version leaves as it was; every other unstored
        // number reads as 0.
        const int expected = std::string(f.name) == "m_nModemFamily" ? 99 : 0;
        EXPECT_EQ(NumberOf(doc, f.name), expected);
      } else {
        EXPECT_EQ(TextOf(doc, f.name), textDefaults.at(f.name));
      }
    }
  }
}

TEST_F(SettingsFile, UnknownTagsAreRefused) {
  const std::string cases[] = {
      "korvo zefra for windows zsp file 7",  // letter case
      "Korvo Zefra For Windows ZSP file 7 ",  // trailing character
      "Korvo Zefra For Windows ZSP file 8",
      "Korvo Zefra For Windows ZSP file 0",
      "",
  };
  for (const auto& tag : cases) {
    SCOPED_TRACE(tag);
    test::FakeClock c;
    CZefraDoc d;
    test::ScriptedFrontEnd f(d, c);
    d.m_nBaudRateIndex = 5;
    d.m_strSelectedModem = "kept";
    d.m_strAtCommand1 = "kept too";
    const auto cwd = std::filesystem::current_path();
    // Only the first 35 bytes, the tag with its length byte, are swapped for the bad tag. The rest
    // is a valid version-7 record, so only the tag can cause the refusal.
    const std::string path = dir.Write("bad.zsp", Str(tag) + ZspBytes(7).substr(35));
    EXPECT_EQ(OpenDocumentFile(d, app, f, path), DocFileResult::Invalid);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, "Invalid or Corrupt ZSP file");
    EXPECT_EQ(f.boxes[0].caption, "Zefra");
    EXPECT_EQ(f.boxes[0].icon, MsgIcon::Exclamation);
    // A refused tag sets m_bLoadFailed and leaves the format version at 0.
    EXPECT_EQ(d.m_bLoadFailed, 1);
    EXPECT_EQ(d.m_nFormatVersion, 0);
    // The record keeps the values it had, defaults included; no common ending.
    EXPECT_EQ(d.m_strAtCommand1, "kept too");
    // The product name stays empty: no reading default was applied, so nothing of the record was
    // read.
    EXPECT_EQ(d.m_strProductName, "");
    EXPECT_EQ(d.m_nBaudRateIndex, 5);
    EXPECT_EQ(d.m_strSelectedModem, "kept");
    EXPECT_EQ(d.m_bSettingsLoaded, 0);
    EXPECT_EQ(d.m_bDetectRequested, 0);
    // The working directory is only changed by a successful read.
    EXPECT_EQ(std::filesystem::current_path(), cwd);
  }
}

TEST_F(SettingsFile, LongAndNonAsciiStringsSurviveARoundTrip) {
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
  // Lengths on either side of 255 and of 65534, one above 100000, every byte value, CR LF,
  // non-ASCII bytes and an empty string must all read back unchanged.
  const std::vector<std::string> texts = {
      std::string(254, 'a'), std::string(255, 'b'), std::string(65533, 'c'),
      std::string(65534, 'd'), std::string(100000, 'e'), allBytes,
      "line one\r\nline two\r\n", "Kørvo ünïcode bytes \xE9\xFF", "", kTessinUpgradeText};
  size_t i = 0;
  for (const auto& f : RecordFields()) {
    if (f.IsNumber()) {
      // Numbers from 0xFFFFFFF0 up are negative as int, so all 32 bits must survive the write and
      // the read.
      doc.*f.number = static_cast<int>(0xFFFFFFF0u + i);
    } else {
      // Text fields take the texts in turn by field index, so each text lands in more than one
      // field.
      doc.*f.text = texts[i % texts.size()];
    }
    ++i;
  }
  // A copy as a plain SettingsRecord keeps what was written for comparison with the document read
  // back.
  const SettingsRecord written = doc;
  const std::string path = dir.File("round.zsp");
  ASSERT_EQ(Save(path), DocFileResult::Ok);

  CZefraDoc back;
  test::ScriptedFrontEnd f(back, clock);
  ASSERT_EQ(OpenDocumentFile(back, app, f, path), DocFileResult::Ok);
  EXPECT_EQ(back.m_nFormatVersion, 7);
  for (const auto& field : RecordFields()) {
    SCOPED_TRACE(field.name);
    if (field.IsNumber()) {
      EXPECT_EQ(back.*field.number, written.*field.number);
    } else {
      EXPECT_EQ(back.*field.text, written.*field.text);
    }
  }
}

TEST_F(SettingsFile, AVersion3FileSavedBecomesVersion7WithTheReadingDefaults) {
  ZspValues v;
  v.number = {{"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}, {"m_nModemFamily", 1}};
  v.text = {{"m_strSelectedModem", "Korvo Veloma on COM2"},
            {"m_strLoadModuleFile", "NOFILEHERE"},
            {"m_strFirmwareFile", "vel.s37"},
            {"m_strUserAtCommand", "AT&F"}};
  const std::string path = dir.Write("old.zsp", ZspBytes(3, v));
  ASSERT_EQ(Open(path), DocFileResult::Ok);
  ASSERT_EQ(Save(path), DocFileResult::Ok);

  ZspValues expected = v;
  expected.text["m_strUpgradeMessage"] = kTessinUpgradeText;
  expected.text["m_strBrandName"] = "Korvo";
  expected.text["m_strProductName"] = "Tessin";
  expected.text["m_strSupportPhone"] = kSupportPhone;
  expected.text["m_strAtCommand1"] = "ati7";
  expected.text["m_strAtCommand2"] = "ati3";
  expected.text["m_strAtCommand3"] = "ati9";
  // Saving a version-3 file writes version 7. Fields version 3 lacks are filled with the reading
  // defaults the open gave them, and the file's own values are kept.
  EXPECT_EQ(TempDir::Read(path), ZspBytes(7, expected));
  // The 833-character text takes the three-byte prefix.
  EXPECT_NE(TempDir::Read(path).find(std::string("\xFF\x41\x03This update", 14)),
            std::string::npos);
}

TEST_F(SettingsFile, UnicodeStringsInAFileAreRead) {
  std::string bytes = ZspBytes(7).substr(0, 55);
  // The first string, at byte 55, is replaced by a five-character UTF-16 string behind the FF FE
  // FF prefix, and its euro sign must come back as the single byte 0x80.
  bytes += std::string("\xFF\xFE\xFF\x05" "C\0O\0M\0\x31\0\xAC\x20", 14);  // "COM1€"
  // Skipping byte 55, the original empty string's length byte, keeps the rest of the record in
  // place. The last string still reads as empty, which shows the fields behind it stay aligned.
  bytes += ZspBytes(7).substr(56);
  ASSERT_EQ(OpenBytes(bytes), DocFileResult::Ok);
  EXPECT_EQ(doc.m_strSelectedModem, "COM1\x80");
  EXPECT_EQ(doc.m_strAtCommand3, "");
}

TEST_F(SettingsFile, AFileEndingInsideAFieldEndsTheRead) {
  ZspValues v = DistinctValues();
  const std::string full = ZspBytes(7, v);
  // Cut inside m_strFirmwareFile: nothing of what was read reaches the document (the next
  // save would write it over the open settings file), no common ending.
  doc.m_strLoadModuleFile = "open before";
  // The cut falls four bytes into the firmware file name's text, so the file ends partway through
  // a string.
  const size_t cut = full.find("value of m_strFirmwareFile") + 4;
  ASSERT_EQ(OpenBytes(full.substr(0, cut)), DocFileResult::Failed);
  EXPECT_EQ(doc.m_strLoadModuleFile, "open before");
  EXPECT_EQ(doc.m_strFirmwareFile, "");
  EXPECT_EQ(doc.m_bSettingsLoaded, 0);
  EXPECT_EQ(doc.m_bDetectRequested, 0);
  // A short file is Failed, not Invalid, so m_bLoadFailed stays clear, unlike a refused tag.
  EXPECT_EQ(doc.m_bLoadFailed, 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // OpenBytes writes its bytes to s.zsp in the test directory, as the message shows.
  EXPECT_EQ(ui.boxes[0].text, "Could not read " + dir.File("s.zsp") + ": unexpected end of file.");
}

// An empty file is named and said to be empty, not taken for a damaged one.
TEST_F(SettingsFile, AnEmptyFileIsToldAsEmpty) {
  ASSERT_EQ(OpenBytes("", "empty.zsp"), DocFileResult::Failed);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not read " + dir.File("empty.zsp") + ": the file is empty.");
}

TEST_F(SettingsFile, TheCommonEndingAfterARead) {
  struct Case {
    int familyInFile;
    const char* module;
    const char* firmware;
    int filesSelected;
    int modemsDetectedAfter;
  };
  // m_bFilesSelected is set only when neither name is exactly "NOFILE", so "NOFILEHERE" counts as
  // a file. m_bModemsDetected survives only when the family read equals the loaded modem type 0.
  const Case cases[] = {
      {0, "NOFILE", "fw.s37", 0, 1},      // same family: detection result stays
      {0, "mod.s37", "NOFILE", 0, 1},
      {1, "NOFILEHERE", "fw.s37", 1, 0},  // family changed: detect again
      {0, "mod.s37", "fw.s37", 1, 1},
  };
  for (const auto& c : cases) {
    CZefraDoc d;
    test::ScriptedFrontEnd f(d, clock);
    d.m_nLoadedModemType = 0;
    d.m_bModemsDetected = 1;
    d.m_bSettingsChanged = 1;
    d.m_bUpgradeDone = 1;
    ZspValues v;
    v.number["m_nModemFamily"] = c.familyInFile;
    v.text = {{"m_strLoadModuleFile", c.module}, {"m_strFirmwareFile", c.firmware}};
    std::filesystem::create_directories(dir.File("sub dir"));
    const std::string path = dir.Write("sub dir/c.zsp", ZspBytes(7, v));
    // Starting from the root directory shows that the read moves the working directory into the
    // file's own directory, whose name holds a space.
    std::filesystem::current_path("/");
    ASSERT_EQ(OpenDocumentFile(d, app, f, path), DocFileResult::Ok);
    EXPECT_EQ(d.m_bFilesSelected, c.filesSelected);
    EXPECT_EQ(d.m_bModemsDetected, c.modemsDetectedAfter);
    EXPECT_EQ(d.m_bDetectRequested, 1);
    EXPECT_EQ(d.m_bSettingsChanged, 0);
    EXPECT_EQ(d.m_bSettingsLoaded, 1);
    EXPECT_EQ(d.m_bUpgradeDone, 0);
    EXPECT_EQ(d.m_nLoadedModemType, c.familyInFile);
    EXPECT_EQ(d.m_szSettingsDir, dir.File("sub dir") + "/");
    EXPECT_EQ(std::filesystem::current_path(), dir.File("sub dir"));
  }
}

TEST_F(SettingsFile, TheCommonEndingAfterAWrite) {
  doc.m_nModemFamily = 2;
  doc.m_nLoadedModemType = 0;
  doc.m_bModemsDetected = 1;
  doc.m_bSettingsChanged = 1;
  const std::string path = dir.File("w.zsp");
  ASSERT_EQ(Save(path), DocFileResult::Ok);
  EXPECT_EQ(doc.m_bDetectRequested, 1);
  // The family saved, 2, differs from the loaded type 0, so detection is cleared just as after a
  // read.
  EXPECT_EQ(doc.m_bModemsDetected, 0);
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
  EXPECT_EQ(doc.m_bSettingsLoaded, 1);
  EXPECT_EQ(doc.m_nLoadedModemType, 2);
  EXPECT_EQ(doc.m_szSettingsDir, dir.path() + "/");
  EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

// An upgrade executable that already has its settings loaded must refuse both calls. It shows the
// same box each time and changes neither the document nor the file.
TEST_F(SettingsFile, AnUpgradeExecutableNeverOpensOrSavesASecondTime) {
  app.m_bUpgradeExe = 1;
  doc.m_bSettingsLoaded = 1;
  doc.m_strBrandName = "in memory";
  const std::string path = dir.Write("s.zsp", ZspBytes(7));
  EXPECT_EQ(Open(path), DocFileResult::Refused);
  EXPECT_EQ(Save(path), DocFileResult::Refused);
  ASSERT_EQ(ui.boxes.size(), 2u);
  for (const auto& b : ui.boxes) {
    EXPECT_EQ(b.text, "This is a output executable EXE file. No file open or save options are allowed.");
    EXPECT_EQ(b.caption, "Zefra");
    EXPECT_EQ(b.icon, MsgIcon::Exclamation);
  }
  EXPECT_EQ(doc.m_strBrandName, "in memory");
  EXPECT_EQ(TempDir::Read(path), ZspBytes(7));
  // No temporary or backup file may be left beside the settings file.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zsp"});
}

TEST_F(SettingsFile, AFailedSaveKeepsTheSettingsOnDisk) {
  const std::string path = dir.Write("keep.zsp", ZspBytes(5));
  doc.m_strUpgradeMessage = std::string(300000, 'u');
  doc.m_bSettingsChanged = 1;
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that writing past the limit fails with "File too large" and does not
  // stop the test process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // A 4096-byte file size limit is far below the 300000-character message, so the save must fail
  // while writing.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  DocFileResult r = Save(path);
  // The limit and the signal handler are restored before any check, so a failing check cannot
  // leave them set for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(r, DocFileResult::Failed);
  // The old version-5 bytes remain and no other file appears, so the failed save never touched the
  // original.
  EXPECT_EQ(TempDir::Read(path), ZspBytes(5));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.zsp"});
  EXPECT_EQ(doc.m_bSaveFailed, 1);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);  // nothing was written
  EXPECT_EQ(doc.m_bSettingsLoaded, 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not save " + path +
                                  ": File too large. The file on disk was left as it was.");
}

// The window saves through the same path: another program's lock and a read-only file stop
// the save with the program's message and the reason under it; the file stays as it was.
TEST_F(SettingsFile, ASaveNamesAnotherWriterAndAReadOnlyFile) {
  const std::string path = dir.Write("keep.zsp", ZspBytes(5));
  const FileFailureMessage custom{"Could not save rsp file " + path, "File Save Error"};
  doc.m_strBrandName = "changed";

  const int held = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // An exclusive flock held on another descriptor must make the save report another writer.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(SaveDocumentFile(doc, app, ui, path, &custom), DocFileResult::CannotOpen);
  ::close(held);
  // With the lock gone, mode 0444 makes the file read-only for the second save.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  EXPECT_EQ(SaveDocumentFile(doc, app, ui, path, &custom), DocFileResult::CannotOpen);

  ASSERT_EQ(ui.boxes.size(), 2u);
  // With a custom message the box shows its text, a line break and then the reason.
  EXPECT_EQ(ui.boxes[0].text, custom.text + "\n" + path + " is being changed by another program");
  EXPECT_EQ(ui.boxes[1].text, custom.text + "\n" + path + " is read-only");
  EXPECT_EQ(ui.boxes[1].caption, "File Save Error");
  EXPECT_EQ(TempDir::Read(path), ZspBytes(5));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.zsp"});
}

TEST_F(SettingsFile, FilesThatCannotBeOpenedAreTold) {
  const std::string missing = dir.File("missing.zsp");
  // Without a custom message the box names the path and the system's reason.
  EXPECT_EQ(Open(missing), DocFileResult::CannotOpen);
  FileFailureMessage custom{"Could not open zsp file missing.zsp", "File Open Error"};
  EXPECT_EQ(OpenDocumentFile(doc, app, ui, missing, &custom), DocFileResult::CannotOpen);
  EXPECT_EQ(Save(dir.File("no/such/dir/x.zsp")), DocFileResult::CannotOpen);
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "Could not open " + missing + ": No such file or directory.");
  // For an open, the custom text replaces the whole message, with no reason added, unlike the save
  // boxes above.
  EXPECT_EQ(ui.boxes[1].text, "Could not open zsp file missing.zsp");
  EXPECT_EQ(ui.boxes[1].caption, "File Open Error");
  EXPECT_EQ(ui.boxes[2].text,
            "Could not save " + dir.File("no/such/dir/x.zsp") + ": No such file or directory.");
  EXPECT_EQ(doc.m_bSettingsLoaded, 0);
}

}  // namespace
}  // namespace zefra
