/*
 * Shows the modeless progress dialog for a long transfer and passes on its texts and bar position.
 * Create registers the progress control class, disables the owner, builds the dialog and applies
 * the range kept so far. Before Create, SetRange only stores the bounds, and the other setters do
 * nothing. DialogProc swallows Escape and turns the close button into a call to the handler.
 */
#include "ProgressWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "DialogSupport.h"
#include "ResourceIds.h"

namespace zefra::win32 {

ProgressWindow::~ProgressWindow() {
  // The owner first: enabled after its owned window has gone, Windows would activate some
  // other program's window.
  RestoreOwner(m_hOwner, m_bOwnerDisabled);
  if (m_hWnd) DestroyWindow(m_hWnd);
}

bool ProgressWindow::Create(HWND owner, const std::wstring& caption) {
  // A repeated Create keeps the existing window and leaves its caption as it was.
  if (m_hWnd) return true;
  // The progress class must be registered before the template that holds the bar is created.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  m_hOwner = DisableOwner(owner, m_bOwnerDisabled);
  m_hWnd = CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(IDD_PROGRESS), m_hOwner,
                              DialogProc, reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    RestoreOwner(m_hOwner, m_bOwnerDisabled);
    return false;
  }
  SetWindowTextW(m_hWnd, caption.c_str());
  // Applies bounds stored by an earlier SetRange and starts the bar at the lower bound.
  SetRange(m_nLower, m_nUpper);
  SetPosition(m_nLower);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  return true;
}

void ProgressWindow::SetCloseRequestHandler(std::function<void()> handler) {
  m_onClose = std::move(handler);
}

void ProgressWindow::SetStatusText(const std::wstring& text) {
  if (m_hWnd) SetDlgItemTextW(m_hWnd, IDC_PROGRESS_STATUS, text.c_str());
}

// The bounds are kept even without a window, so that Create can apply them.
void ProgressWindow::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  if (!m_hWnd) return;
  HWND bar = GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
  // An empty range has nothing left to send: a full bar.
  if (lower == upper) {
    // For example, SetRange(5, 5) sets the range to 0..1 at position 1, a full bar. SetPosition
    // then leaves the bar as it is.
    SendMessageW(bar, PBM_SETRANGE32, 0, 1);
    SendMessageW(bar, PBM_SETPOS, 1, 0);
    return;
  }
  // Reversed bounds are sorted: SetRange(100, 0) gives the bar 0..100.
  SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(std::min(lower, upper)),
               static_cast<LPARAM>(std::max(lower, upper)));
}

void ProgressWindow::SetPosition(int pos) {
  // While the range is empty, the bar stays full.
  if (!m_hWnd || m_nLower == m_nUpper) return;
  SendMessageW(GetDlgItem(m_hWnd, IDC_PROGRESS_BAR), PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

void ProgressWindow::SetPercentText(const std::wstring& text) {
  if (!m_hWnd) return;
  HWND percent = GetDlgItem(m_hWnd, IDC_PROGRESS_PERCENT);
  // The shown text is read into a 32-character buffer and compared with the new one.
  wchar_t shown[32] = {};
  GetWindowTextW(percent, shown, 32);
  // A text set again repaints and flickers on every line sent.
  if (text != shown) SetWindowTextW(percent, text.c_str());
}

void ProgressWindow::SetWaitText(const std::wstring& text) {
  if (m_hWnd) SetDlgItemTextW(m_hWnd, IDC_PROGRESS_WAIT, text.c_str());
}

INT_PTR CALLBACK ProgressWindow::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    return TRUE;
  }
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Escape: the transfer goes on.
      return LOWORD(wParam) == IDCANCEL;
    case WM_CLOSE:
      // Without a handler the close button does nothing, and the window stays in either case.
      if (self->m_onClose) self->m_onClose();
      return TRUE;
    case WM_NCDESTROY:
      // Destroyed with its owner: nothing left to destroy or update.
      self->m_hWnd = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace zefra::win32
