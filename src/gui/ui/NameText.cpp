/*
 * Decodes name bytes as strict UTF-8, falling back to Latin-1 for the whole text when any byte
 * sequence is invalid.
 */
#include "ui/NameText.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace zefra::gui {

QString FromNameBytes(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // A lone byte 0xE9 is invalid UTF-8, so the whole text is read as Latin-1 and it shows as é.
  return utf8.hasError() ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                         : text;
}

}  // namespace zefra::gui
