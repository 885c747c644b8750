// Any bytes as a settings file: the builder's Open reads them.
#include "FuzzSupport.h"
#include "core/AppState.h"
#include "package/DocumentFile.h"
#include "package/ZefraDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zefra;
  const std::string& path = fuzz::WriteInput(data, size);
  CZefraDoc doc;
  AppState app;  // the builder
  fuzz::SilentFrontEnd ui;
  OpenDocumentFile(doc, app, ui, path);
  return 0;
}
