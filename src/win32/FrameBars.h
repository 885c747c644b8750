#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zefra::win32 {

// The status bar 59393: the message pane, "CAP", "NUM", "SCRL" and the file-type pane, whose
// text "FILETYPE" sets its width. A pane keeps its text while disabled and shows it again
// when enabled.
class StatusBar {
 public:
  static constexpr int kMessagePane = 0;
  static constexpr int kFileTypePane = 4;

  bool Create(HWND parent);
  HWND Handle() const { return m_hWnd; }
  void SetPaneText(int pane, const std::wstring& text);
  void SetPaneEnabled(int pane, bool enabled);
  std::wstring PaneText(int pane) const;  // as shown
  // The lock-key indicators from the keyboard's state.
  void UpdateIndicators();
  // Pane widths for the bar's font and the frame's width.
  void Layout();

 private:
  struct Pane {
    std::wstring text;
    bool enabled = true;
  };
  void Show(int pane);
  HWND m_hWnd = nullptr;
  std::vector<Pane> m_panes;
};

// The toolbar 59392: the engine's toolbar layout with the system's standard images, tool tips
// through TTN_GETDISPINFO.
class ToolBar {
 public:
  bool Create(HWND parent, UINT dpi);
  HWND Handle() const { return m_hWnd; }
  void SetState(int id, bool enabled);

 private:
  HWND m_hWnd = nullptr;
};

}  // namespace zefra::win32
