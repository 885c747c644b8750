// Length prefixes are taken from the file: a reader keeps only what it must, and a string that
// can never matter (a version tag longer than a tag, a string behind pads longer than any
// marker, a field of another package whose names alone are kept) is passed over unread.
#include <gtest/gtest.h>

#include "AllocationProbe.h"
#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedFrontEnd.h"
#include "fakes/ZspBytes.h"
#include "package/Archive.h"
#include "package/DocumentFile.h"
#include "package/ExtractSources.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace {

// Beyond the strings a reader keeps: messages, the document's containers.
constexpr size_t kSmall = 16 * 1024;
constexpr size_t kLong = 1 << 20;

class HostileLength : public ::testing::Test {
 protected:
  TempDir dir;
  FakeClock clock;
  CZefraDoc doc;
  ScriptedFrontEnd ui{doc, clock};
  AppState app;
};

TEST_F(HostileLength, ATagLongerThanAnyTagIsNotRead) {
  const std::string longTag = "\xFF\xFF\xFF" + Num(kLong) + std::string(kLong, 'K');
  PackagePieces p;
  p.settings = longTag;
  const struct {
    const char* name;
    std::string bytes;
    bool package;
  } cases[] = {{"settings file", longTag + Num(0), false},
               {"upgrade executable", PackageBytes(p), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    app.m_bUpgradeExe = c.package;
    const std::string path = dir.Write("f", c.bytes);
    AllocationProbe probe;
    EXPECT_EQ(OpenDocumentFile(doc, app, ui, path), DocFileResult::Invalid);
    EXPECT_LT(probe.Largest(), kSmall);
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Invalid or Corrupt ZSP file"}));
  }
}

TEST_F(HostileLength, AnotherPackageIsReadForItsNamesAlone) {
  ZspValues v;
  v.text = {{"m_strLoadModuleFile", "load.s37"},
            {"m_strFirmwareFile", "fw.s37"},
            {"m_strUpgradeMessage", std::string(kLong, 'u')}};
  PackagePieces p;
  p.settings = ZspBytes(7, v);
  // Behind five pads in a piece: a string far longer than any marker.
  p.firmware += std::string(5, '\x02') + "\xFF\xFE\xFF\xFF\xFE\x7F" + std::string(0x7FFE * 2, 'w');
  Archive ar(dir.Write("other.exe", PackageBytes(p)), Archive::Mode::Load);
  AllocationProbe probe;
  ReadOtherExecutable(doc, ui, ar);
  EXPECT_LT(probe.Largest(), kSmall);
  EXPECT_EQ(doc.m_bExtractFailed, 0);
  EXPECT_EQ(doc.m_bPackageValid, 1);
  EXPECT_EQ(doc.m_strOtherLoadModuleFile, "load.s37");
  EXPECT_EQ(doc.m_strOtherFirmwareFile, "fw.s37");
  EXPECT_EQ(doc.m_nFirmwareSize, p.firmware.size());
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace zefra::test
