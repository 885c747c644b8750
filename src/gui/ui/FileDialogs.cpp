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

FileDialogResult ShowFileDialog(QWidget* parent, const FileDialogRequest& request, std::string& path) {
  if (Answerer()) return Answerer()(request, path);
  QFileDialog dialog(parent, Latin1(request.title));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The classic filter's label may name other patterns than it matches ("Zefra Settings
  // (*.zsp)" matching "*"): the label is shown as written, the patterns do the matching.
  QStringList filters;
  for (const FileFilterEntry& entry : ParseFileFilter(request.filter)) {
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
  if (!request.defaultExtension.empty() && !HasWildcard(request.defaultExtension))
    dialog.setDefaultSuffix(Latin1(request.defaultExtension));
  if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(request.directory.empty() ? QDir::currentPath() : Local(request.directory));
  if (!request.initialName.empty() && !HasWildcard(request.initialName))
    dialog.selectFile(Local(request.initialName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return FileDialogResult::Cancelled;
  path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toLocal8Bit().toStdString();
  return FileDialogResult::Chosen;
}

}  // namespace zefra::gui
