/*
 * Puts the clipboard text made from the results log on the system clipboard, or shows the
 * clipboard error message when no clipboard exists.
 */
#include "log/ResultsClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/FrontEnd.h"
#include "log/ResultsOutput.h"

namespace zefra::gui {

void CopyResultsToClipboard(const ResultsLogState& log, FrontEnd& ui) {
  const std::string text = ClipboardText(log);
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) {
    StandardMessage(ui, kMsgClipboardError);
    return;
  }
  // The explicit length converts the whole string, one Latin-1 byte per character.
  clipboard->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())),
                     QClipboard::Clipboard);
}

}  // namespace zefra::gui
