#pragma once
#include <string>

namespace zefra {
class CZefraDoc;
struct AppState;
class FrontEnd;
}

namespace zefra::gui {

// Opens a document file for the framework (start-up, recent files, drops): a settings file,
// or in upgrade mode the program file with its package. False when the file cannot be opened
// at all; `reason` then says why. A file that opens is read by the engine's readers, which
// report bad contents themselves.
bool OpenDocumentFromFile(CZefraDoc& doc, AppState& app, FrontEnd& ui, const std::string& path,
                          std::string& reason);

}  // namespace zefra::gui
