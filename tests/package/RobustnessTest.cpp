// Damaged files fed to the readers: every one must end in a refusal or an archive error,
// never a crash, a hang or an allocation the file's size cannot justify.
#include <gtest/gtest.h>

#include <random>

#include "AllocationProbe.h"
#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "fakes/ZspBytes.h"
#include "package/DocumentFile.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

using test::PackageBytes;
using test::PackagePieces;
using test::ZspBytes;
using test::ZspValues;

// What a reader may allocate beyond the file's size: containers of the document that grow,
// the message texts. Never the size a damaged length prefix claims.
constexpr size_t kAllocationSlack = 4096;

// Counts the boxes and does nothing else: this test is also built on its own under
// AddressSanitizer, with the package sources only.
class CountingFrontEnd : public FrontEnd {
 public:
  int boxes = 0;
  MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override {
    ++boxes;
    return MsgAnswer::Ok;
  }
  void AppendLogLine(const std::string&) override {}
  void ShowStatusText(const std::string&) override {}
  void UpdateStatusLine() override {}
  void PumpWaitingMessages() override {}
  void WaitForEvents(int, uint32_t) override {}
  bool ProgressCreate(const std::string&) override { return true; }
  void ProgressSetStatus(const std::string&) override {}
  void ProgressSetRange(int, int) override {}
  void ProgressSetPosition(int) override {}
  void ProgressSetPercentText(const std::string&) override {}
  void ProgressDestroy() override {}
  bool ProbingNoticeCreate() override { return true; }
  void ProbingNoticeDestroy() override {}
  bool ChooseModem(const std::string&, const std::string&, const std::vector<std::string>&,
                   std::string&, int&) override {
    return false;
  }
  void SetWaitCursor(bool) override {}
};

class Robustness : public ::testing::Test {
 protected:
  test::TempDir dir;

  // Reads the bytes as a settings file or, in upgrade mode, as an upgrade executable.
  DocFileResult Feed(const std::string& bytes, bool upgradeMode) {
    CZefraDoc d;
    CountingFrontEnd f;
    AppState a;
    a.m_bUpgradeExe = upgradeMode ? 1 : 0;
    const std::string path = dir.Write("fed", bytes);
    test::AllocationProbe probe;
    DocFileResult r = OpenDocumentFile(d, a, f, path);
    const size_t largest = probe.Largest();
    EXPECT_LE(largest, bytes.size() + kAllocationSlack);
    // A refusal or failure is always told, once.
    if (r != DocFileResult::Ok) {
      EXPECT_EQ(f.boxes, 1);
      // Nothing of a failed read reaches the document, not even the reading defaults.
      EXPECT_EQ(d.m_strProductName, "");
      EXPECT_EQ(d.m_strAtCommand1, "");
      EXPECT_EQ(d.m_nFormatVersion, 0);
    }
    return r;
  }
};

std::string ValidSettings() {
  ZspValues v;
  v.number = {{"m_nBaudRateIndex", 14}, {"m_nModemFamily", 0}, {"m_bUpgradeAllRackModems", 1}};
  v.text = {{"m_strSelectedModem", "Korvo Tessin on COM3"},
            {"m_strLoadModuleFile", "load.s37"},
            {"m_strFirmwareFile", "fw.s37"},
            {"m_strUpgradeMessage", std::string(300, 'u')},
            {"m_strAtCommand1", "ati7"}};
  return ZspBytes(7, v);
}

std::string ValidPackage() {
  PackagePieces p;
  p.settings = ValidSettings();
  return PackageBytes(p);
}

TEST_F(Robustness, EveryTruncationOfASettingsFileEndsTheRead) {
  const std::string full = ValidSettings();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Feed(full.substr(0, n), false), DocFileResult::Failed);
  }
  EXPECT_EQ(Feed(full, false), DocFileResult::Ok);
}

TEST_F(Robustness, EveryTruncationOfAPackageIsRefused) {
  const std::string full = ValidPackage();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    DocFileResult r = Feed(full.substr(0, n), true);
    EXPECT_TRUE(r == DocFileResult::Invalid || r == DocFileResult::Failed);
  }
  EXPECT_EQ(Feed(full, true), DocFileResult::Ok);
}

// Flips, overwrites, inserts and deletes bytes, with a liking for the bytes that steer the
// readers: length prefixes, pads and the 0xFF forms.
std::string Mutate(std::string b, std::mt19937& rng) {
  const unsigned char interesting[] = {0x00, 0x02, 0x13, 0x15, 0x18, 0x1A, 0x22, 0xFE, 0xFF};
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !b.empty(); ++e) {
    const size_t at = rng() % b.size();
    switch (rng() % 5) {
      case 0:
        b[at] = static_cast<char>(b[at] ^ (1u << (rng() % 8)));
        break;
      case 1:
        b[at] = static_cast<char>(interesting[rng() % sizeof interesting]);
        break;
      case 2:
        b.insert(at, std::string(1 + rng() % 6, static_cast<char>(interesting[rng() % sizeof interesting])));
        break;
      case 3:
        b.erase(at, 1 + rng() % 8);
        break;
      default:
        b.resize(at);
        break;
    }
  }
  return b;
}

TEST_F(Robustness, RandomMutationsOfSettingsFilesAndPackages) {
  std::mt19937 rng(7);
  const std::string seeds[] = {ValidSettings(), ZspBytes(1), ZspBytes(4), ValidPackage()};
  int outcomes[5] = {};
  for (int i = 0; i < 4000; ++i) {
    const std::string& seed = seeds[i % 4];
    const std::string bytes = Mutate(seed, rng);
    SCOPED_TRACE(i);
    // Every mutant is read both ways: as a settings file and as an upgrade executable.
    outcomes[static_cast<int>(Feed(bytes, false))]++;
    outcomes[static_cast<int>(Feed(bytes, true))]++;
  }
  // The mutations reach every outcome a reader has, so the readers' failure paths all ran.
  EXPECT_GT(outcomes[static_cast<int>(DocFileResult::Ok)], 100);
  EXPECT_GT(outcomes[static_cast<int>(DocFileResult::Invalid)], 100);
  EXPECT_GT(outcomes[static_cast<int>(DocFileResult::Failed)], 100);
}

}  // namespace
}  // namespace zefra
