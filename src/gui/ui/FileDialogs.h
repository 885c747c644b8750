#pragma once
#include <functional>
#include <string>

#include "core/FrontEnd.h"

class QWidget;

namespace zefra::gui {

// Answers file dialogs in place of the person (tests). Without one the real dialog is shown.
using FileDialogAnswerer =
    std::function<FileDialogResult(const FileDialogRequest& request, std::string& path)>;
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

// The platform's file dialog with the command's title, filter, name and flags; the chosen
// path is absolute.
FileDialogResult ShowFileDialog(QWidget* parent, const FileDialogRequest& request, std::string& path);

}  // namespace zefra::gui
