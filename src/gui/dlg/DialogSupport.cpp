/*
 * Converts between the document's 8-bit strings and Qt text: Latin-1 for settings texts, entries
 * that keep their bytes for file names, and CR LF line ends for multi-line fields.
 */
#include "dlg/DialogSupport.h"

#include <QByteArray>
#include <QComboBox>
#include <QStringDecoder>
#include <vector>

#include "ui/NameText.h"

namespace zefra::gui {
// Latin-1 maps each byte to one character, so any byte string comes back unchanged through
// ToBytes.
QString FromBytes(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToBytes(const QString& s) { return s.toLatin1().toStdString(); }

QString FromFileName(const std::string& name) { return FromNameBytes(name); }

void AddFileName(QComboBox* list, const std::string& name) {
  // The raw name travels as item data, so SelectedFileName returns the exact bytes even when the
  // shown decoding differs from them.
  list->addItem(FromFileName(name),
                QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

namespace {
// What an entry stands for: a file name's bytes, else its text.
std::string EntryBytes(const QComboBox* list, int index) {
  const QVariant data = list->itemData(index);
  // Entries added without byte data, as by a plain addItem, fall back to their text.
  if (data.typeId() == QMetaType::QByteArray) return data.toByteArray().toStdString();
  return ToBytes(list->itemText(index));
}
}  // namespace

std::string SelectedFileName(const QComboBox* list) {
  return list->currentIndex() < 0 ? std::string() : EntryBytes(list, list->currentIndex());
}

// For example, "a\r\nb" becomes "a\nb", while a lone CR is kept.
QString FromCrLf(const std::string& s) {
  QString text = FromBytes(s);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string ToCrLf(const QString& s) {
  QString text = s;
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return ToBytes(text);
}

std::string SelectedText(const QComboBox* list) {
  return list->currentIndex() < 0 ? std::string() : ToBytes(list->currentText());
}

}  // namespace zefra::gui
