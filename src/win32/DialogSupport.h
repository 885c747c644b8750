#pragma once
#include <windows.h>

namespace zefra::win32 {

// The top-level window a modeless window is shown over (the parent's, or the process's
// active window without a parent). It is disabled while the window exists when it was
// enabled; `disabled` says whether it must be enabled again.
HWND DisableOwner(HWND parent, bool& disabled);
void RestoreOwner(HWND owner, bool& disabled);

// The instance whose resources hold the templates.
HINSTANCE ResourceInstance();

}  // namespace zefra::win32
