/*
 * Shows a modeless notice while the ports are probed, with its owner disabled, and records a
 * cancel request that the prober reads through Cancelled. Cancel and CloseRequested only change
 * the text and disable the Cancel button. The window itself goes only with the destructor or its
 * owner.
 */
#include "ProbingNotice.h"

#include "DialogSupport.h"
#include "ResourceIds.h"

namespace zefra::win32 {

ProbingNotice::~ProbingNotice() {
  RestoreOwner(m_hOwner, m_bOwnerDisabled);
  if (m_hWnd) DestroyWindow(m_hWnd);
}

bool ProbingNotice::Create(HWND owner) {
  // An existing window is kept, and the cancel flag is not reset.
  if (m_hWnd) return true;
  m_bCancelled = false;
  m_hOwner = DisableOwner(owner, m_bOwnerDisabled);
  m_hWnd = CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(IDD_SYSTEM_CONFIG), m_hOwner,
                              DialogProc, reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    // When the dialog cannot be made, the owner is put back before Create reports the failure.
    RestoreOwner(m_hOwner, m_bOwnerDisabled);
    return false;
  }
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  return true;
}

void ProbingNotice::Cancel() {
  // Repeated cancels leave the text alone.
  if (m_bCancelled) return;
  m_bCancelled = true;
  if (!m_hWnd) return;
  SetDlgItemTextW(m_hWnd, IDC_SYSTEM_CONFIG_TEXT,
                  L"Stopping when the port being probed has answered...");
  EnableWindow(GetDlgItem(m_hWnd, IDCANCEL), FALSE);
}

void ProbingNotice::CloseRequested() {
  Cancel();
  // This runs even after an earlier cancel, replacing the stopping text with the closing one.
  if (m_hWnd)
    SetDlgItemTextW(m_hWnd, IDC_SYSTEM_CONFIG_TEXT,
                    L"Zefra will close when the probe of the current port has ended...");
}

INT_PTR CALLBACK ProbingNotice::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    return TRUE;
  }
  auto* self = reinterpret_cast<ProbingNotice*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      // The Cancel button and the close button only set the flag; the window stays.
      self->Cancel();
      return TRUE;
    case WM_CLOSE:
      self->Cancel();
      return TRUE;
    case WM_NCDESTROY:
      self->m_hWnd = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace zefra::win32
