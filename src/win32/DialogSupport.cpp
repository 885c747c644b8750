/*
 * Disables the top-level window a modeless window is shown over only when it was enabled, so
 * RestoreOwner enables again just what was disabled.
 */
#include "DialogSupport.h"

namespace zefra::win32 {

HWND DisableOwner(HWND parent, bool& disabled) {
  disabled = false;
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : GetActiveWindow();
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled = true;
  }
  return owner;
}

void RestoreOwner(HWND owner, bool& disabled) {
  if (disabled && owner) EnableWindow(owner, TRUE);
  disabled = false;
}

HINSTANCE ResourceInstance() { return GetModuleHandleW(nullptr); }

}  // namespace zefra::win32
