#pragma once

namespace zefra {
class FrontEnd;
struct ResultsLogState;
}  // namespace zefra

namespace zefra::gui {

// Copy (57634): the lines of the current pass, each ending in CR LF, as plain text on the
// clipboard. When there is no clipboard the person is told.
void CopyResultsToClipboard(const ResultsLogState& log, FrontEnd& ui);

}  // namespace zefra::gui
