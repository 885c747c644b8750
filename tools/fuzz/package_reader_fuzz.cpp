// Any bytes as an upgrade executable: read as its own package at the start of upgrade mode,
// as another executable to extract from, and its pieces checked as S-record images.
#include <algorithm>

#include "FuzzSupport.h"
#include "core/AppState.h"
#include "package/Archive.h"
#include "package/DocumentFile.h"
#include "package/ExtractSources.h"
#include "package/SRecordCheck.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zefra;
  const std::string& path = fuzz::WriteInput(data, size);
  fuzz::SilentFrontEnd ui;
  {
    CZefraDoc doc;
    AppState app;
    app.m_bUpgradeExe = 1;
    app.m_strProgramFile = path;
    if (OpenDocumentFile(doc, app, ui, path) == DocFileResult::Ok && doc.m_bPackageValid) {
      SRecordReport report;
      CheckSRecordFile(path, report, LoadModuleOffset(doc), doc.m_nLoadModuleSize);
      CheckSRecordFile(path, report, FirmwareOffset(doc, doc.m_bLoadModuleBlock != 0),
                       doc.m_nFirmwareSize);
    }
  }
  {
    CZefraDoc doc;
    Archive ar(path, Archive::Mode::Load);
    ReadOtherExecutable(doc, ui, ar);
  }
  SRecordChecker checker;
  checker.Feed(reinterpret_cast<const char*>(data), size);
  checker.Finish();
  return 0;
}
