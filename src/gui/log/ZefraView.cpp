/*
 * Shows the results log in a scroll area and keeps its scroll state in step with flags on the
 * document. AppendLogLine stores each new line and lets the engine's paging helpers decide whether
 * to grow the scrollable height or jump a page, which it does through OnUpdate. It then repaints
 * only the newest line's strip and pumps the event loop, so lines appear during long work.
 * OnUpdate handles the reset, grow and start-scrolling flags in that order and clears each one it
 * handles. Scrolling, resizing, focus and keys also refresh the progress text in the status bar.
 */
#include "log/ZefraView.h"

#include "ui/NameText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "run/CommandIds.h"
#include "app/ZefraStatusBar.h"
#include "log/LogPaging.h"
#include "log/ResultsLog.h"
#include "log/StatusLine.h"
#include "package/ZefraDoc.h"

namespace zefra::gui {
namespace {

constexpr int kWrappedPaintLines = kLogSlots - 1;  // slots 0..1637 after a wrap
// Written to the file-type pane to blank it.
const char* const kFileTypeBlanks = "        ";

// The explicit length converts the whole string, one byte per character.
QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

CZefraView::CZefraView(CZefraDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc) {
  setObjectName(QStringLiteral("ZefraView"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setBackgroundRole(QPalette::Base);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(true);

  const QFontMetrics fm(font());
  // At least 1, so line positions and scroll steps built on it never collapse to zero.
  m_doc.m_nLineHeight = std::max(1, fm.height() + fm.leading());
  m_doc.m_nCharWidth = fm.averageCharWidth();

  // The view starts without scroll bars until the log outgrows the page.
  SetNoScrollMode();
  // Any scroll bar action, such as a click, a drag or a key below, refreshes the progress status.
  auto onAction = [this](int) { ShowProgressStatus(); };
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, onAction);
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, onAction);
}

void CZefraView::OnInitialUpdate() {
  OnUpdate();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(800, 600);
  // The virtual area is two screens wide and eight tall; for example, 1920x1080 gives 3840x8640,
  // with one screen per page step and one character or line per single step.
  m_sizeInitial = QSize(2 * s.width(), 8 * s.height());
  m_sizeTotal = m_sizeInitial;
  m_sizePage = s;
  m_sizeLine = QSize(m_doc.m_nCharWidth, m_doc.m_nLineHeight);
  SetNoScrollMode();
}

void CZefraView::OnUpdate() {
  // Reset runs first and clears the grow flag too, so a reset that arrives with a grow request
  // starts again from the initial size without growing.
  if (m_doc.m_bResetView) {
    m_doc.m_nPageTopLine = 0;
    SetNoScrollMode();
    m_sizeTotal = m_sizeInitial;
    m_doc.m_bScrolling = 0;
    m_doc.m_bStartScrolling = 0;
    m_doc.m_bResetView = 0;
    m_doc.m_bGrowView = 0;
  }
  if (m_doc.m_bGrowView) {
    m_sizeTotal.setHeight(GrownLogHeight(m_sizeTotal.height()));
    SetScrollMode();
    m_doc.m_bGrowView = 0;
    // Growing returns without a repaint; AppendLogLine repaints the newest line's strip
    // afterwards.
    return;
  }
  // Scrolling is started once and then marked, so AppendLogLine never starts it again until a
  // reset.
  if (m_doc.m_bStartScrolling) {
    SetScrollMode();
    m_doc.m_bScrolling = 1;
    m_doc.m_bStartScrolling = 0;
  }
  viewport()->update();
}

void CZefraView::AppendLogLine(const std::string& text) {
  CZefraDoc& log = m_doc;
  const int h = log.m_nLineHeight;
  // The line is stored before the checks, because they read the updated log state.
  StoreLogLine(log, text);

  if (LogNeedsGrow(log, m_sizeTotal.height(), m_nMarginLines)) {
    log.m_bGrowView = 1;
    OnUpdate();
  }

  if (LogNeedsPageJump(log, m_sizePage.height(), m_nMarginLines)) {
    MarkPageJump(log);
    if (!log.m_bScrolling) {
      log.m_bStartScrolling = 1;
      // Records that a jump happened; resizeEvent uses it to choose the margin.
      m_bHasJumped = 1;
      OnUpdate();
    }
    // Scrolls to the top of the newest line; the scroll bar clamps any value past its range.
    ScrollToPosition(QPoint(0, log.m_nLineCount * h));
    log.m_bForcePageJump = 0;
  }

  // The line is counted only after the jump, so the scroll position above uses the count from
  // before this line.
  CountLogLine(log);

  m_bDrawLastLineOnly = 1;
  viewport()->update(LineRect(log.m_nLineCount - 1));
  // Processes waiting events so the new line is painted now, even while the caller keeps control
  // away from the event loop.
  PumpWaitingMessages();
}

void CZefraView::ClearLog() {
  ClearLogStorage(m_doc);
  OnUpdate();
}

int CZefraView::PumpWaitingMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return 0;
}

void CZefraView::ShowStatusText(const std::string& text) {
  if (!m_pStatusBar) return;
  m_pStatusBar->SetPaneText(ID_SEPARATOR, Latin1(text));
  // For families Tessin through Pramond, and only when no upgrade is running, each new status text
  // also blanks the file-type pane.
  if (!m_doc.m_bUpgradeInProgress && m_doc.m_nModemFamily >= kFamilyTessin &&
      m_doc.m_nModemFamily <= kFamilyPramond)
    m_pStatusBar->SetPaneText(ID_FILE_TYPE, QString::fromLatin1(kFileTypeBlanks));
}

void CZefraView::UpdateStatusLine() {
  const std::string text = ChooseStatusText(m_doc);
  // An empty choice leaves the status bar as it is.
  if (!text.empty()) ShowStatusText(text);
}

void CZefraView::ShowProgressStatus() {
  if (m_doc.m_bUpgradeInProgress) ShowStatusText(kStatusInProgress);
}

std::vector<int> CZefraView::LinesToPaint() const {
  // On an empty log the index is clamped to 0.
  if (m_bDrawLastLineOnly && !m_bRedrawAll) return {std::max(0, m_doc.m_nLineCount - 1)};
  return AllLines();
}

std::vector<int> CZefraView::AllLines() const {
  // After a wrap the fixed slot count is painted, whatever the line count is.
  const int n = m_doc.m_bWrapped ? kWrappedPaintLines : m_doc.m_nLineCount;
  std::vector<int> lines(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) lines[static_cast<size_t>(i)] = i;
  return lines;
}

QPoint CZefraView::ScrollPosition() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect CZefraView::LineRect(int index) const {
  const int h = m_doc.m_nLineHeight;
  const QPoint origin = ScrollPosition();
  return QRect(0, std::max(0, index) * h - origin.y(), m_sizePage.width(), h);
}

void CZefraView::paintEvent(QPaintEvent* event) {
  // Qt erases every area it repaints, so a single-line paint is only right when nothing but
  // the newest line's strip is being repainted; anything larger is drawn in full.
  const bool newestOnly = m_bDrawLastLineOnly && !m_bRedrawAll &&
                          LineRect(m_doc.m_nLineCount - 1).contains(event->rect());
  std::vector<int> lines;
  if (newestOnly) {
    lines = LinesToPaint();
  } else {
    for (int i : AllLines())
      if (LineRect(i).intersects(event->rect())) lines.push_back(i);
    // A full paint uses up a pending redraw-all request.
    m_bRedrawAll = 0;
  }
  m_bDrawLastLineOnly = 0;

  QPainter painter(viewport());
  painter.setFont(font());
  painter.setBackgroundMode(Qt::TransparentMode);
  const int h = m_doc.m_nLineHeight;
  const int ascent = QFontMetrics(font()).ascent();
  const QPoint origin = ScrollPosition();
  for (int i : lines) {
    const std::string& text = m_doc.m_astrLog[static_cast<size_t>(i)];
    // Lines that IsTroubleLine matches are drawn in red, and all other lines in black.
    painter.setPen(IsTroubleLine(text) ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // Text starts one average character width from the left edge and is shifted by the scroll
    // position.
    painter.drawText(m_doc.m_nCharWidth - origin.x(), i * h - origin.y() + ascent,
                     FromNameBytes(text));
  }
  m_anLastPainted = std::move(lines);
}

void CZefraView::resizeEvent(QResizeEvent* event) {
  // The margin depends on whether a page jump has already happened.
  m_nMarginLines = MarginLinesAfterResize(m_bHasJumped);
  m_sizePage.setHeight(viewport()->height());
  QAbstractScrollArea::resizeEvent(event);
  // Ranges are set after the base class handles the resize, because they depend on the new
  // viewport size.
  UpdateScrollRanges();
  ShowProgressStatus();
  viewport()->update();
}

void CZefraView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  ShowProgressStatus();
  // Regaining focus forces a full paint, so a pending single-line paint does not leave the rest of
  // the view stale.
  m_bRedrawAll = 1;
  viewport()->update();
}

void CZefraView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* hz = horizontalScrollBar();
  switch (event->key()) {
    // triggerAction also emits actionTriggered, so the constructor's connection refreshes the
    // status as well as the call after the switch.
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home:
      v->triggerAction(QAbstractSlider::SliderToMinimum);
      hz->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      v->triggerAction(QAbstractSlider::SliderToMaximum);
      hz->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Left: hz->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: hz->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: QAbstractScrollArea::keyPressEvent(event); break;
  }
  ShowProgressStatus();
}

// Painting reads the scroll bars directly, so a scroll only needs a repaint and does not shift
// pixels.
void CZefraView::scrollContentsBy(int, int) { viewport()->update(); }

void CZefraView::SetNoScrollMode() {
  m_bScrollMode = false;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Ranges of 0..0 pin the content at the origin while the bars are hidden.
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
}

void CZefraView::SetScrollMode() {
  m_bScrollMode = true;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  UpdateScrollRanges();
}

void CZefraView::UpdateScrollRanges() {
  // In no-scroll mode the ranges stay at 0..0.
  if (!m_bScrollMode) return;
  const QSize client = viewport()->size();
  QScrollBar* v = verticalScrollBar();
  QScrollBar* hz = horizontalScrollBar();
  // The range is the total size minus the viewport; for example, 8640 total with a 600-pixel
  // viewport gives 0..8040.
  v->setRange(0, std::max(0, m_sizeTotal.height() - client.height()));
  v->setPageStep(std::max(1, m_sizePage.height()));
  v->setSingleStep(std::max(1, m_sizeLine.height()));
  hz->setRange(0, std::max(0, m_sizeTotal.width() - client.width()));
  hz->setPageStep(std::max(1, m_sizePage.width()));
  hz->setSingleStep(std::max(1, m_sizeLine.width()));
}

void CZefraView::ScrollToPosition(QPoint pos) {
  // The scroll bars keep the position inside their range.
  horizontalScrollBar()->setValue(pos.x());
  verticalScrollBar()->setValue(pos.y());
}

}  // namespace zefra::gui
