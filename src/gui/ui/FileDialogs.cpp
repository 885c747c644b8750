#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "core/FileDialog.h"

namespace zefra::gui {
namespace {

FileDialogAnswerer& Answerer() {
  static FileDialogAnswerer answerer;
  return answerer;
}

QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
QString Local(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

void SetFileDialogAnswerer(FileDialogAnswerer answerer) { Answerer() = std::move(answerer); }

FileDialogResult ShowFileDialog(QWidget* parent, const FileDialogSpec& spec, std::string& path) {
  if (Answerer()) return Answerer()(spec, path);
  QFileDialog dialog(parent, Latin1(spec.title));
  dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The classic filter's label may name other patterns than it matches ("Zefra Settings
  // (*.zsp)" matching "*"): the label is shown as written, the patterns do the matching.
  QStringList filters;
  for (const FileFilterEntry& entry : ParseFileFilter(spec.filter)) {
    QStringList patterns;
    for (const auto& p : entry.patterns) patterns << Latin1(p);
    filters << Latin1(entry.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
  }
  // A wildcard as extension or name ("*.zsp") only says what to list; the filter does that.
  if (!spec.defaultExtension.empty() && !HasWildcard(spec.defaultExtension))
    dialog.setDefaultSuffix(Latin1(spec.defaultExtension));
  if (!spec.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(spec.directory.empty() ? QDir::currentPath() : Local(spec.directory));
  if (!spec.initialName.empty() && !HasWildcard(spec.initialName))
    dialog.selectFile(Local(spec.initialName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return FileDialogResult::Cancelled;
  path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toLocal8Bit().toStdString();
  return FileDialogResult::Chosen;
}

}  // namespace zefra::gui
