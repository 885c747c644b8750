#include "app/DocumentOpen.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "package/ZefraDoc.h"
#include "run/AppState.h"
#include "run/FrontEnd.h"

namespace zefra::gui {

bool OpenDocumentFromFile(CZefraDoc& doc, AppState& app, FrontEnd& ui, const std::string& path,
                          std::string& reason) {
  // INTERIM until the engine's settings reader lands: only checks that the file opens.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno);
    return false;
  }
  (void)doc;
  (void)app;
  (void)ui;
  return true;
}

}  // namespace zefra::gui
