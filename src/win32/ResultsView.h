#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace zefra {
class CZefraDoc;
}

namespace zefra::win32 {

class StatusBar;

// The results log in the client area of the main frame: the document's log drawn a line at a
// time, newest line kept in view by jumping a page, red lines for trouble. The paging and
// scrolling bookkeeping works without a window too (sizes then come from the screen).
class ResultsView {
 public:
  explicit ResultsView(CZefraDoc& doc) : m_doc(doc) {}
  ~ResultsView();
  ResultsView(const ResultsView&) = delete;
  ResultsView& operator=(const ResultsView&) = delete;

  bool Create(HWND parent, int id);
  HWND Handle() const { return m_hWnd; }
  // Where the status texts go: the frame's status bar (pane 0 and the file-type pane 4).
  void SetStatusBar(StatusBar* statusBar) { m_pStatusBar = statusBar; }
  // Dispatches pending messages once a line has been asked to paint.
  void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

  // Font metrics into the document, and the initial sizes from the screen.
  void OnInitialUpdate();
  // The system's message font at the window's DPI; metrics into the document.
  void UpdateFont(UINT dpi);

  void AppendLogLine(const std::string& text);
  void ClearLog();
  void OnUpdate();
  void ShowStatusText(const std::string& text);
  void UpdateStatusLine();

  // Window events, callable without a window.
  void OnSize(int cx, int cy);
  void OnVScroll(int code, int trackPos = 0);
  void OnHScroll(int code, int trackPos = 0);
  bool OnKeyDown(WPARAM key);  // false: not a scroll key
  void OnSetFocus();

  // State the tests read.
  SIZE TotalSize() const { return m_sizeTotal; }
  SIZE PageSize() const { return m_sizePage; }
  POINT ScrollPosition() const { return m_ptScroll; }
  int MarginLines() const { return m_nMarginLines; }
  bool HasJumped() const { return m_bHasJumped; }
  bool ScrollMode() const { return m_bScrollMode; }

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void OnPaint();
  void SetScrollMode(bool on);
  void UpdateScrollBars();
  void ScrollTo(int x, int y);
  SIZE ClientSize() const;
  RECT LineRect(int index) const;
  void ShowProgressStatus();

  CZefraDoc& m_doc;
  HWND m_hWnd = nullptr;
  StatusBar* m_pStatusBar = nullptr;
  HFONT m_hFont = nullptr;
  int m_nAscent = 0;
  std::function<void()> m_pump;

  SIZE m_sizeInitial{1, 1};
  SIZE m_sizeTotal{1, 1};
  SIZE m_sizePage{1, 1};
  SIZE m_sizeLine{1, 1};
  SIZE m_sizeClient{0, 0};  // 0: no window yet, the page stands in for it
  POINT m_ptScroll{0, 0};
  int m_nMarginLines = 10;
  bool m_bHasJumped = false;
  bool m_bScrollMode = false;
  bool m_bDrawLastLineOnly = false;
  bool m_bRedrawAll = false;
  int m_nWheelDelta = 0;
};

}  // namespace zefra::win32
