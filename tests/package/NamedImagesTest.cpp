// The images the settings name, taken as chosen where no dialog can ask for them.
#include <gtest/gtest.h>

#include "package/NamedImages.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

TEST(NamedImages, TheNamedFirmwareIsChosenAndATessinNeedsItsOwnLoader) {
  const struct {
    int family;
    const char* loader;
    const char* firmware;
    bool taken;
    const char* loaderAfter;
  } cases[] = {
      // The New defaults leave "NOFILE" as the loader of a family that sends none.
      {kFamilyVeloma, "NOFILE", "fw.s37", true, "NOFILEHERE"},
      {kFamilyPramond, "", "fw.s37", true, "NOFILEHERE"},
      {kFamilyVeloma, "NOFILEHERE", "NOFILE", false, "NOFILEHERE"},
      {kFamilyCalvent, "NOFILEHERE", "", false, "NOFILEHERE"},
      {kFamilyTessin, "lm.s37", "fw.s37", true, "lm.s37"},
      {kFamilyTessin, "NOFILE", "fw.s37", false, "NOFILE"},
      {kFamilyTessin, "fw.s37", "fw.s37", false, "fw.s37"},
  };
  for (const auto& c : cases) {
    CZefraDoc doc;
    doc.m_nModemFamily = c.family;
    doc.m_strLoadModuleFile = c.loader;
    doc.m_strFirmwareFile = c.firmware;
    const std::string what = std::to_string(c.family) + " " + c.loader + " " + c.firmware;
    EXPECT_EQ(TakeNamedImages(doc), c.taken) << what;
    EXPECT_EQ(doc.m_bFilesSelected, c.taken ? 1 : 0) << what;
    EXPECT_EQ(doc.m_bSettingsChanged, c.taken ? 1 : 0) << what;
    EXPECT_EQ(doc.m_strLoadModuleFile, c.loaderAfter) << what;
    EXPECT_EQ(doc.m_strFirmwareFile, c.firmware) << what;
  }
}

}  // namespace
}  // namespace zefra
