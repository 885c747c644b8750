#pragma once
#include <QString>
#include <string>

class QComboBox;
class QWidget;

namespace zefra::gui {

// Settings texts are 8-bit strings; the dialogs show them as Latin-1.
QString FromBytes(const std::string& s);
std::string ToBytes(const QString& s);

// File names are the file system's bytes, shown decoded (UTF-8, or Latin-1 for a name that
// is no UTF-8, as an older system may have written it). A list of file names keeps each
// name's bytes with its entry, so that the name chosen is the name that is opened.
QString FromFileName(const std::string& name);
void AddFileName(QComboBox* list, const std::string& name);
// The bytes of the selected file name, or "" when nothing is selected.
std::string SelectedFileName(const QComboBox* list);

// Multi-line edits hold their lines separated by CR LF in the document.
QString FromCrLf(const std::string& s);
std::string ToCrLf(const QString& s);

// The text of the selected entry, or "" when nothing is selected.
std::string SelectedText(const QComboBox* list);


}  // namespace zefra::gui
