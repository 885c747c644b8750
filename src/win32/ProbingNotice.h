#pragma once
#include <windows.h>

namespace zefra::win32 {

// "Getting System Configuration..." (template 139), shown while the ports are probed. It
// disables its owner while it exists. Cancel, Escape and its close button stop the probe
// after the port it is on ("Stopping when the port being probed has answered..."); a close
// request of the program does the same and says that the program closes then ("Zefra will
// close when the probe of the current port has ended...").
class ProbingNotice {
 public:
  ProbingNotice() = default;
  ~ProbingNotice();
  ProbingNotice(const ProbingNotice&) = delete;
  ProbingNotice& operator=(const ProbingNotice&) = delete;

  bool Create(HWND owner);
  bool Cancelled() const { return m_bCancelled; }
  void Cancel();
  void CloseRequested();
  HWND Handle() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  bool m_bOwnerDisabled = false;
  bool m_bCancelled = false;
};

}  // namespace zefra::win32
