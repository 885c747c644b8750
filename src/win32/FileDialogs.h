#pragma once
#include <windows.h>

#include <string>

#include "core/FrontEnd.h"

namespace zefra::win32 {

// A classic filter text ("Label | *.a;*.b | All | *.* ||") as the common dialogs take it:
// label, NUL, patterns joined by ';', NUL, ..., and a final NUL.
std::wstring DialogFilterText(const std::string& filter);

// The common open or save dialog for a request of the engine; the chosen path as UTF-8.
FileDialogResult ShowFileDialog(HWND owner, const FileDialogRequest& request, std::string& path);

}  // namespace zefra::win32
