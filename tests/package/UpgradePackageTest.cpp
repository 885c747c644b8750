#include <gtest/gtest.h>

#include <random>

#include "DocFixture.h"
#include "LiteralScan.h"
#include "package/ExtractSources.h"
#include "package/UpgradePackage.h"

namespace zefra {
namespace {

using test::MarkerBlock;
using test::PackageBytes;
using test::PackagePieces;
using test::TempDir;
using test::ZspBytes;
using test::ZspValues;

const std::vector<std::string> kAllMarkers = {
    "ZEFRA_EXE_END_OF_FILE", "ZEFRA_ZSP_END_OF_FILE", "ZEFRA_MODULE_END_OF_FILE",
    "ZEFRA_FIRMWARE_END_OF_FILE", "ZEFRA_EXE_FILE_GOOD"};

class UpgradePackage : public test::DocFixture {
 protected:
  UpgradePackage() { app.m_bUpgradeExe = 1; }
  DocFileResult OpenPackage(const std::string& bytes) { return OpenBytes(bytes, "upgrade"); }
  std::vector<std::string> Boxes() const { return ui.BoxTexts(); }
};

std::string SRecordText(size_t size, char seed) {
  std::string s;
  while (s.size() < size) {
    s += "S1130000";
    s += std::string(32, seed);
    s += "64\r\n";
  }
  s.resize(size);
  return s;
}

TEST(PieceOffsets, TheWorkedExample) {
  PackageInfo info;
  info.m_nExeSize = 733696;
  info.m_nSettingsSize = 513;
  info.m_nLoadModuleSize = 4387;
  info.m_nFirmwareSize = 394339;
  EXPECT_EQ(PackageSum(info), 1132935u);
  EXPECT_EQ(SettingsOffset(info), 733727u);
  EXPECT_EQ(LoadModuleOffset(info), 734271u);
  EXPECT_EQ(FirmwareOffset(info, true), 738692u);
  EXPECT_EQ(FirmwareOffset(info, false), 734271u);
}

TEST_F(UpgradePackage, TheWorkedExampleReadsAndItsPiecesStandAtTheirOffsets) {
  PackagePieces p;
  p.program = std::string(733696, '\0');
  ZspValues v;
  v.text = {{"m_strLoadModuleFile", "mod.s37"},
            {"m_strFirmwareFile", "fw.s37"},
            {"m_strWarningMessage", std::string(416, 'w')}};
  p.settings = ZspBytes(7, v);
  ASSERT_EQ(p.settings.size(), 513u);
  p.module = SRecordText(4387, 'A');
  p.firmware = SRecordText(394339, 'B');
  const std::string bytes = PackageBytes(p);
  ASSERT_EQ(bytes.size(), 1133096u);

  ASSERT_EQ(OpenPackage(bytes), DocFileResult::Ok);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(doc.m_nExeSize, 733696u);
  EXPECT_EQ(doc.m_nSettingsSize, 513u);
  EXPECT_EQ(doc.m_nLoadModuleSize, 4387u);
  EXPECT_EQ(doc.m_nFirmwareSize, 394339u);
  EXPECT_EQ(doc.m_nPackageTotal, 1132935u);
  EXPECT_EQ(doc.m_bPackageValid, 1);
  EXPECT_EQ(doc.m_nFormatVersion, 7);
  EXPECT_EQ(doc.m_strWarningMessage, std::string(416, 'w'));
  EXPECT_EQ(doc.m_bFilesSelected, 1);
  EXPECT_EQ(doc.m_bSettingsLoaded, 1);
  EXPECT_EQ(doc.m_strSettingsPath, dir.File("upgrade"));
  EXPECT_EQ(std::filesystem::current_path(), dir.path());

  EXPECT_EQ(bytes.substr(SettingsOffset(doc), p.settings.size()), p.settings);
  EXPECT_EQ(bytes.substr(LoadModuleOffset(doc), p.module.size()), p.module);
  EXPECT_EQ(bytes.substr(FirmwareOffset(doc, true), p.firmware.size()), p.firmware);
}

TEST_F(UpgradePackage, WithoutALoaderModuleTheFirmwareFollowsTheSettingsBlock) {
  PackagePieces p;
  p.withModule = false;
  ZspValues v;
  v.number["m_nModemFamily"] = 1;
  p.settings = ZspBytes(7, v);
  const std::string bytes = PackageBytes(p);
  ASSERT_EQ(OpenPackage(bytes), DocFileResult::Ok);
  EXPECT_EQ(doc.m_nLoadModuleSize, 0u);
  EXPECT_EQ(doc.m_bPackageValid, 1);
  EXPECT_EQ(doc.m_nModemFamily, 1);
  EXPECT_EQ(bytes.size(), doc.m_nPackageTotal + 127u);
  EXPECT_EQ(bytes.substr(FirmwareOffset(doc, false), p.firmware.size()), p.firmware);
}

TEST_F(UpgradePackage, EveryFailureHasItsMessageAndFlags) {
  struct Case {
    const char* what;
    std::string bytes;
    DocFileResult result;
    std::string message;
  };
  PackagePieces good;
  const std::string full = PackageBytes(good);
  PackagePieces badTag;
  badTag.settings = ZspBytes(7, {}, 8);
  const std::string trailer = MarkerBlock("ZEFRA_EXE_FILE_GOOD", 0);
  const std::string noTrailer = full.substr(0, full.size() - trailer.size());
  std::string wrongSum = full;
  wrongSum[wrongSum.size() - 4] ^= 1;

  const Case cases[] = {
      {"a plain program file", "\x7f" "ELF ZEFRA_EXE_END_OF_FILE but no pads", DocFileResult::Invalid,
       "Corrupt EXE file"},
      {"an empty file", "", DocFileResult::Invalid, "Corrupt EXE file"},
      {"a record of no known version", PackageBytes(badTag), DocFileResult::Invalid,
       "Invalid or Corrupt ZSP file"},
      {"no trailer", noTrailer, DocFileResult::Invalid, "Corrupt or bad executable file"},
      {"sizes that do not add up", wrongSum, DocFileResult::Invalid,
       "Corrupt or bad executable file"},
      {"the file ends inside the trailer's number", full.substr(0, full.size() - 2),
       DocFileResult::Failed, "Could not read " + dir.File("upgrade") + ": unexpected end of file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CZefraDoc d;
    test::ScriptedFrontEnd f(d, clock);
    d.m_bPackageValid = 1;
    EXPECT_EQ(OpenDocumentFile(d, app, f, dir.Write("upgrade", c.bytes)), c.result);
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(f.boxes[0].caption, "Zefra");
    EXPECT_EQ(f.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(d.m_bLoadFailed, c.result == DocFileResult::Invalid ? 1 : 0);
    EXPECT_EQ(d.m_bPackageValid, 0);
    EXPECT_EQ(d.m_bSettingsLoaded, 0);  // so the upgrade cannot be started
  }
}

TEST_F(UpgradePackage, BlocksAreFoundByContent) {
  PackagePieces p;
  // Bytes between the record's end and the settings block, a string behind five pads inside
  // the firmware that is no marker, and the marker texts without pads in the program part.
  p.settings = ZspBytes(6) + "trailing bytes of the settings file";
  p.program = "code ZEFRA_EXE_END_OF_FILE ZEFRA_EXE_FILE_GOOD \x02\x02\x02\x02 more code";
  p.firmware = "S0\r\n" + std::string(5, '\x02') + test::Str("NOT_A_MARKER") + "S9\r\n";
  ASSERT_EQ(OpenPackage(PackageBytes(p)), DocFileResult::Ok);
  EXPECT_EQ(doc.m_nExeSize, p.program.size());
  EXPECT_EQ(doc.m_nSettingsSize, p.settings.size());
  EXPECT_EQ(doc.m_nFirmwareSize, p.firmware.size());
  EXPECT_EQ(doc.m_nFormatVersion, 6);
  EXPECT_EQ(doc.m_bPackageValid, 1);
}

// The earlier block stands inside the settings piece (the settings file holds one): the later
// block's size counts, and it covers the earlier block.
TEST_F(UpgradePackage, TheLaterOfTwoBlocksOfOneKindCounts) {
  PackagePieces p;
  p.withModule = false;
  p.settings += MarkerBlock("ZEFRA_ZSP_END_OF_FILE", 1000);
  ASSERT_EQ(OpenPackage(PackageBytes(p)), DocFileResult::Ok);
  EXPECT_EQ(doc.m_nSettingsSize, p.settings.size());
}

// The readers take the pieces at the offsets the sizes give. A package cut or padded anywhere
// still scans, blocks and trailer intact, but its pieces are no longer where the sizes put
// them: it is refused as damaged, so no reader copies or sends other bytes than the pieces.
TEST_F(UpgradePackage, BlocksElsewhereThanTheSizesPutThemMakeTheFileCorrupt) {
  PackagePieces p;
  const std::string good = PackageBytes(p);
  const size_t settingsAt = p.program.size() + 31;
  const size_t moduleAt = settingsAt + p.settings.size() + 31;
  const size_t firmwareAt = moduleAt + p.module.size() + 34;
  auto insert = [&](size_t at, size_t count) {
    std::string b = good;
    return b.insert(at, std::string(count, 'x'));
  };
  std::string twoZspBlocks = good;
  twoZspBlocks.insert(moduleAt, MarkerBlock("ZEFRA_ZSP_END_OF_FILE", p.settings.size()));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"10 bytes cut from the front", good.substr(10)},
      {"37 bytes inserted into the program part", insert(5, 37)},
      {"bytes appended to the settings piece", insert(moduleAt - 31, 4)},
      {"bytes inserted into the loader module", insert(moduleAt + 3, 1)},
      {"bytes inserted into the firmware", insert(firmwareAt + 3, 2)},
      {"bytes between the firmware block and the trailer", insert(good.size() - 29, 3)},
      {"a second settings block behind the first", twoZspBlocks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CZefraDoc d;
    test::ScriptedFrontEnd f(d, clock);
    EXPECT_EQ(OpenDocumentFile(d, app, f, dir.Write("upgrade", c.bytes)), DocFileResult::Invalid);
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"Corrupt or bad executable file"});
    EXPECT_EQ(d.m_bPackageValid, 0);
    EXPECT_EQ(d.m_bSettingsLoaded, 0);

    // The builder's Extract Source Files EXE refuses it alike.
    CZefraDoc other;
    test::ScriptedFrontEnd g(other, clock);
    Archive ar(dir.File("upgrade"), Archive::Mode::Load);
    ReadOtherExecutable(other, g, ar);
    EXPECT_EQ(other.m_bExtractFailed, 1);
    EXPECT_EQ(g.BoxTexts(), std::vector<std::string>{"Corrupt or bad executable file"});
  }
}

// A piece whose last bytes are pad bytes makes the plain scan start reading the string one
// byte early and miss the block behind it. The engine's scan finds it.
TEST_F(UpgradePackage, APieceEndingInPadBytesDoesNotHideTheBlockBehindIt) {
  enum Piece { kProgram, kSettings, kModule, kFirmware };
  for (int piece : {kProgram, kSettings, kModule, kFirmware}) {
    for (size_t pads : {1, 2, 4, 5, 6, 11, 13}) {
      SCOPED_TRACE("piece " + std::to_string(piece) + ", pads " + std::to_string(pads));
      PackagePieces p;
      const std::string tail(pads, '\x02');
      if (piece == kProgram) p.program += tail;
      if (piece == kSettings) p.settings += tail;
      if (piece == kModule) p.module += tail;
      if (piece == kFirmware) p.firmware += tail;
      const std::string bytes = PackageBytes(p);

      CZefraDoc d;
      test::ScriptedFrontEnd f(d, clock);
      ASSERT_EQ(OpenDocumentFile(d, app, f, dir.Write("upgrade", bytes)), DocFileResult::Ok);
      EXPECT_TRUE(f.boxes.empty());
      EXPECT_EQ(d.m_nExeSize, p.program.size());
      EXPECT_EQ(d.m_nSettingsSize, p.settings.size());
      EXPECT_EQ(d.m_nLoadModuleSize, p.module.size());
      EXPECT_EQ(d.m_nFirmwareSize, p.firmware.size());
      EXPECT_EQ(d.m_bPackageValid, 1);
      EXPECT_EQ(bytes.substr(FirmwareOffset(d, true), p.firmware.size()), p.firmware);
    }
  }

  // The plain scan indeed misses the block behind a single trailing pad.
  PackagePieces p;
  p.firmware += '\x02';
  const std::string bytes = PackageBytes(p);
  test::ByteReader r(bytes);
  std::vector<std::string> seen;
  test::ScanHit hit;
  while (test::LiteralScan(r, kAllMarkers, hit) == test::ScanEnd::Found) seen.push_back(hit.marker);
  EXPECT_EQ(seen, (std::vector<std::string>{"ZEFRA_EXE_END_OF_FILE", "ZEFRA_ZSP_END_OF_FILE",
                                            "ZEFRA_MODULE_END_OF_FILE", "ZEFRA_EXE_FILE_GOOD"}));
}

// Bytes made of the pieces a package is made of, shuffled: pad runs of any length, marker
// strings, numbers, other strings and loose bytes.
std::string RandomScanInput(std::mt19937& rng) {
  std::string b;
  std::uniform_int_distribution<int> token(0, 9);
  const int tokens = std::uniform_int_distribution<int>(5, 40)(rng);
  for (int i = 0; i < tokens; ++i) {
    switch (token(rng)) {
      case 0:
      case 1:
      case 2:
        b += std::string(std::uniform_int_distribution<int>(1, 16)(rng), '\x02');
        break;
      case 3:
      case 4:
        b += test::Str(kAllMarkers[rng() % kAllMarkers.size()]);
        break;
      case 5:
        b += test::Num(rng() % 3 == 0 ? 0x02020202u : rng());
        break;
      case 6:
        b += test::Str(std::string(rng() % 4, 'j'));
        break;
      default: {
        const char loose[] = {'\x02', '\x15', '\x13', '\xFF', 'Z', 'S', '\r', '\n', '\0'};
        const int n = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int k = 0; k < n; ++k) b += loose[rng() % sizeof loose];
      }
    }
  }
  return b;
}

struct ScanTrace {
  std::vector<test::ScanHit> hits;
  test::ScanEnd end = test::ScanEnd::EndOfFile;
};

ScanTrace EngineScan(const std::string& path) {
  ScanTrace t;
  Archive ar(path, Archive::Mode::Load);
  for (;;) {
    test::ScanHit hit;
    ScanResult r = ScanForMarker(ar, kAllMarkers, hit.marker, hit.number);
    if (r != ScanResult::Found) {
      t.end = r == ScanResult::EndOfFile ? test::ScanEnd::EndOfFile : test::ScanEnd::ArchiveFailed;
      return t;
    }
    hit.end = ar.GetPosition();
    t.hits.push_back(hit);
  }
}

ScanTrace ReferenceScan(const std::string& bytes) {
  ScanTrace t;
  test::ByteReader r(bytes);
  for (;;) {
    test::ScanHit hit;
    t.end = test::LiteralScan(r, kAllMarkers, hit);
    if (t.end != test::ScanEnd::Found) return t;
    t.hits.push_back(hit);
  }
}

// Whether, from `from` on, a marker stands behind six or more pads with its number cut off by
// the end of the file.
bool CutMarkerBehindLongRun(const std::string& bytes, size_t from) {
  for (size_t p = from + 6; p < bytes.size(); ++p) {
    if (bytes.compare(p - 6, 6, std::string(6, '\x02')) != 0) continue;
    for (const auto& m : kAllMarkers) {
      if (bytes.compare(p, m.size() + 1, test::Str(m)) == 0 && p + 1 + m.size() + 4 > bytes.size()) {
        return true;
      }
    }
  }
  return false;
}

// Wherever the plain scan finds a marker, the engine's scan finds the same one at the same
// place; the two part only where the engine finds a block behind a longer run of pads that
// the plain scan read past.
TEST(MarkerScan, ReadsEveryFileAsThePlainScanUntilAMarkerItMissed) {
  TempDir dir;
  std::mt19937 rng(20240611);
  int same = 0, parted = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string bytes = RandomScanInput(rng);
    const ScanTrace ref = ReferenceScan(bytes);
    const ScanTrace got = EngineScan(dir.Write("scan", bytes));
    size_t k = 0;
    while (k < ref.hits.size() && k < got.hits.size() && ref.hits[k] == got.hits[k]) ++k;
    if (k == ref.hits.size() && k == got.hits.size()) {
      if (got.end == ref.end) {
        ++same;
        continue;
      }
      // Only one way to part here: the engine took a marker behind a longer run of pads whose
      // number the file cuts off, where the plain scan read past it to the end.
      ++parted;
      EXPECT_EQ(got.end, test::ScanEnd::ArchiveFailed) << "input " << i;
      EXPECT_TRUE(CutMarkerBehindLongRun(bytes, k ? ref.hits[k - 1].end : 0)) << "input " << i;
      continue;
    }
    ++parted;
    ASSERT_LT(k, got.hits.size()) << "the engine missed a marker the plain scan found, input " << i;
    const test::ScanHit& extra = got.hits[k];
    if (k < ref.hits.size()) {
      EXPECT_LT(extra.end, ref.hits[k].end) << "input " << i;
    }
    // It stands behind more than five pads.
    const size_t lengthByte = extra.end - 4 - extra.marker.size() - 1;
    ASSERT_GE(lengthByte, 6u);
    EXPECT_EQ(bytes.substr(lengthByte - 6, 6), std::string(6, '\x02')) << "input " << i;
  }
  EXPECT_GT(same, 1000);
  EXPECT_GT(parted, 10);
}

// The scan reads the file in blocks. Bytes without a pad in front change nothing, so the same
// input behind such bytes must read the same wherever the block ends fall in it: inside a pad
// run, a length prefix, a marker, a number or a string passed over, or behind a look at the
// end of a run that has to go back into an earlier block.
TEST(MarkerScan, ReadsTheSameWhereverABlockEnds) {
  TempDir dir;
  std::mt19937 rng(7031);
  std::vector<std::string> inputs;
  for (int i = 0; i < 200; ++i) inputs.push_back(RandomScanInput(rng));
  const std::string pads(kMarkerScanBlock + 3, '\x02');
  inputs.push_back(pads + test::Str("NOT") + MarkerBlock("ZEFRA_EXE_FILE_GOOD", 7));
  inputs.push_back(pads + MarkerBlock("ZEFRA_ZSP_END_OF_FILE", 5) + pads);
  inputs.push_back(std::string(5, '\x02') + test::Str(std::string(kMarkerScanBlock, 'w')) +
                   MarkerBlock("ZEFRA_EXE_FILE_GOOD", 9));
  size_t compared = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& bytes = inputs[i];
    const ScanTrace alone = EngineScan(dir.Write("alone", bytes));
    const size_t step = std::max<size_t>(1, bytes.size() / 12);
    for (size_t cut = 0; cut <= bytes.size(); cut += step) {
      const size_t lead = kMarkerScanBlock - cut % kMarkerScanBlock;
      const ScanTrace behind = EngineScan(dir.Write("behind", std::string(lead, 'S') + bytes));
      SCOPED_TRACE("input " + std::to_string(i) + ", block end at byte " + std::to_string(cut));
      ASSERT_EQ(behind.end, alone.end);
      ASSERT_EQ(behind.hits.size(), alone.hits.size());
      for (size_t k = 0; k < alone.hits.size(); ++k) {
        test::ScanHit moved = alone.hits[k];
        moved.end += lead;
        ASSERT_EQ(behind.hits[k], moved);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000u);
}

TEST(MarkerScan, ALongRunOfPadsIsScannedOnce) {
  TempDir dir;
  const std::string bytes = std::string(2000000, '\x02') + test::Str("ZEFRA_EXE_FILE_GOOD") +
                            test::Num(42);
  Archive ar(dir.Write("pads", bytes), Archive::Mode::Load);
  std::string found;
  uint32_t number = 0;
  ASSERT_EQ(ScanForMarker(ar, {"ZEFRA_EXE_FILE_GOOD"}, found, number), ScanResult::Found);
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(ar.GetPosition(), bytes.size());
}

}  // namespace
}  // namespace zefra
