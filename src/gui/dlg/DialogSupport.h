#pragma once
#include <QString>
#include <string>

class QComboBox;
class QWidget;

namespace zefra::gui {

// Settings texts are 8-bit strings; the dialogs show them as Latin-1.
QString FromBytes(const std::string& s);
std::string ToBytes(const QString& s);

// Multi-line edits hold their lines separated by CR LF in the document.
QString FromCrLf(const std::string& s);
std::string ToCrLf(const QString& s);

// Selects the first entry that begins with `text`, letter case ignored; nothing is selected
// when none does. Returns the index, or -1.
int SelectByPrefix(QComboBox* list, const std::string& text);
// The text of the selected entry, or "" when nothing is selected.
std::string SelectedText(const QComboBox* list);


}  // namespace zefra::gui
