#include "dlg/DialogSupport.h"

#include <QComboBox>
#include <vector>

#include "discovery/ModemSelection.h"

namespace zefra::gui {
QString FromBytes(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToBytes(const QString& s) { return s.toLatin1().toStdString(); }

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

int SelectByPrefix(QComboBox* list, const std::string& text) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(ToBytes(list->itemText(i)));
  const int index = PreselectedModem(entries, text);
  list->setCurrentIndex(index);
  return index;
}

std::string SelectedText(const QComboBox* list) {
  return list->currentIndex() < 0 ? std::string() : ToBytes(list->currentText());
}

}  // namespace zefra::gui
