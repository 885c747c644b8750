#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace zefra::win32 {

// The progress window (template 102): status line, bar, percentage, the wait line and the
// fixed warning. Modeless; it disables its owner while it exists and enables it again when it
// goes (also when Create fails). Escape is absorbed; its close button is the program's close
// request (the handler), which during an upgrade asks the abort question.
class ProgressWindow {
 public:
  ProgressWindow() = default;
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  bool Create(HWND owner, const std::wstring& caption);
  void SetCloseRequestHandler(std::function<void()> handler);

  void SetStatusText(const std::wstring& text);
  void SetRange(int lower, int upper);  // full ints: the bar is scaled when it needs to be
  void SetPosition(int pos);
  void SetPercentText(const std::wstring& text);  // set only when it differs
  void SetWaitText(const std::wstring& text);

  HWND Handle() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  bool m_bOwnerDisabled = false;
  int m_nLower = 0;
  int m_nUpper = 100;
  std::function<void()> m_onClose;
};

}  // namespace zefra::win32
