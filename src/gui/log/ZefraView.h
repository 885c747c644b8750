#pragma once
#include <QAbstractScrollArea>
#include <QSize>
#include <string>
#include <vector>

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

class CZefraStatusBar;

// The results log view: shows the document's log lines, keeps the newest line in sight by
// jumping a page when the window is full, paints trouble lines red, and drives the status line.
// Appending paints only the new line; resize, focus and scrolling repaint everything.
class CZefraView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CZefraView(CZefraDoc& doc, QWidget* parent = nullptr);

  CZefraDoc& GetDocument() { return m_doc; }
  void SetStatusBar(CZefraStatusBar* bar) { m_pStatusBar = bar; }

  // First update after the window exists: initial sizes from the screen, no-scroll mode.
  void OnInitialUpdate();
  // Serves the document's requests (reset, grow, start scrolling) and repaints everything.
  void OnUpdate();

  void AppendLogLine(const std::string& text);
  void ClearLog();
  void ShowStatusText(const std::string& text);
  void UpdateStatusLine();
  // Dispatches every pending event of the program; returns 0.
  static int PumpWaitingMessages();

  // The lines the next paint draws, as the paint flags select them.
  std::vector<int> LinesToPaint() const;
  // The lines the last paint drew, in order.
  const std::vector<int>& LastPaintedLines() const { return m_anLastPainted; }
  bool IsScrollMode() const { return m_bScrollMode; }
  QPoint ScrollPosition() const;

  // View state.
  QSize m_sizeInitial;
  QSize m_sizeTotal;
  QSize m_sizePage;
  QSize m_sizeLine;
  int m_nMarginLines = 10;
  int m_bHasJumped = 0;
  int m_bDrawLastLineOnly = 0;
  int m_bRedrawAll = 0;
  int m_bRunPosted = 0;  // the upgrade run has been posted for the current initiation

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void SetNoScrollMode();
  void SetScrollMode();
  void UpdateScrollRanges();
  void ScrollToPosition(QPoint pos);
  void ShowProgressStatus();
  QRect LineRect(int index) const;  // in viewport coordinates
  std::vector<int> AllLines() const;

  CZefraDoc& m_doc;
  CZefraStatusBar* m_pStatusBar = nullptr;
  bool m_bScrollMode = false;
  std::vector<int> m_anLastPainted;
};

}  // namespace zefra::gui
