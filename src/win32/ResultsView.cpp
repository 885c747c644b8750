/*
 * Draws the document's log in a child window, one row per line of the message font, with red rows
 * where IsTroubleLine matches. AppendLogLine stores a line through the log helpers, lets OnUpdate
 * grow the virtual height or switch scrolling on, and jumps a page when asked. It then invalidates
 * only the new line's strip and pumps messages so the line shows. OnUpdate consumes the document's
 * view flags (reset, grow, start scrolling) in that order. ScrollTo clamps every move, and
 * UpdateScrollBars mirrors it only in scroll mode; without a window the page size stands in for
 * the client size.
 */
#include "ResultsView.h"

#include <commctrl.h>

#include <algorithm>

#include "FrameBars.h"
#include "WinText.h"
#include "log/LogPaging.h"
#include "log/ResultsLog.h"
#include "log/StatusLine.h"
#include "package/ZefraDoc.h"
#include "run/CommandIds.h"

namespace zefra::win32 {
namespace {

// Where the thumb is being dragged: the message's own 16 bits would cut long logs short.
int TrackPosition(HWND hwnd, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  // Read for every scroll message, but only the SB_THUMBTRACK and SB_THUMBPOSITION cases of
  // OnVScroll and OnHScroll use the value.
  si.fMask = SIF_TRACKPOS;
  GetScrollInfo(hwnd, bar, &si);
  return si.nTrackPos;
}

// After a wrap, painting covers this fixed count of slots instead of m_nLineCount.
constexpr int kWrappedPaintLines = kLogSlots - 1;  // slots 0..1637 after a wrap
const wchar_t kClassName[] = L"ZefraResultsView";
// Written to the file-type pane by ShowStatusText to blank it.
const wchar_t kFileTypeBlanks[] = L"        ";

// The system's message font at a DPI; Windows 10 tells it per monitor, older systems for the
// system DPI only.
HFONT MessageFontFor(UINT dpi) {
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  // Looked up by name once per process, so the program also runs where user32 lacks the function;
  // the pointer is then null and the system-DPI call is used.
  static const auto forDpi = reinterpret_cast<ForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"),
                                             "SystemParametersInfoForDpi")));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // A dpi of 0, which Create passes when GetDpiForWindow is absent, also takes the system-DPI
  // call.
  const bool ok = forDpi && dpi != 0
                      ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)
                      : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                                              &metrics, 0);
  // When the metrics cannot be read, the stock GUI font stands in.
  if (!ok) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The created font belongs to the view: UpdateFont deletes it before replacing it, and the
  // destructor deletes it at the end.
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

// The window goes first, so WM_NCDESTROY clears the stored pointer while this object still exists;
// the font is deleted only once no paint can select it.
ResultsView::~ResultsView() {
  if (m_hWnd) DestroyWindow(m_hWnd);
  if (m_hFont) DeleteObject(m_hFont);
}

bool ResultsView::Create(HWND parent, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // The class is registered once per process; a later view finds it here and skips registration.
  if (!GetClassInfoExW(instance, kClassName, &wc)) {
    wc.cbSize = sizeof(wc);
    // Horizontal and vertical redraw repaint the whole client area on every resize.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return false;
  }
  // The view's pointer rides in the creation parameter; WndProc stores it at WM_NCCREATE, so
  // messages sent during creation already reach Handle. The zero size lasts until the parent sizes
  // the window.
  m_hWnd = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"",
                           WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0, 0,
                           0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                           this);
  if (!m_hWnd) return false;
  using DpiOf = UINT(WINAPI*)(HWND);
  static const auto dpiOf = reinterpret_cast<DpiOf>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  // 0 when GetDpiForWindow is missing, and MessageFontFor then uses the system DPI.
  UpdateFont(dpiOf ? dpiOf(m_hWnd) : 0);
  // Bars hidden and scroll at the origin until the log first needs scrolling.
  SetScrollMode(false);
  return true;
}

void ResultsView::UpdateFont(UINT dpi) {
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = MessageFontFor(dpi);
  // Metrics are read by selecting the font into the window's DC; the old object is selected back
  // before the DC is released.
  HDC dc = GetDC(m_hWnd);
  const HGDIOBJ old = SelectObject(dc, m_hFont);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  // At least 1, so later divisions by the line height never divide by zero; for example tmHeight
  // 16 plus leading 2 gives 18-pixel rows.
  m_doc.m_nLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  m_doc.m_nCharWidth = tm.tmAveCharWidth;
  m_nAscent = tm.tmAscent;
  // One line step scrolls one average character across or one row down.
  m_sizeLine = {std::max(1, m_doc.m_nCharWidth), m_doc.m_nLineHeight};
  UpdateScrollBars();
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ResultsView::OnInitialUpdate() {
  OnUpdate();
  const int cx = std::max(1, GetSystemMetrics(SM_CXSCREEN));
  const int cy = std::max(1, GetSystemMetrics(SM_CYSCREEN));
  // The virtual canvas is twice the screen wide and eight screens tall: a 1920 by 1080 screen
  // gives 3840 by 8640. The page is one screen until OnSize gives the real client height.
  m_sizeInitial = {2 * cx, 8 * cy};
  m_sizeTotal = m_sizeInitial;
  m_sizePage = {cx, cy};
  m_sizeLine = {std::max(1, m_doc.m_nCharWidth), std::max(1, m_doc.m_nLineHeight)};
  // Scroll mode is turned off again here, because OnUpdate above may have turned it on.
  SetScrollMode(false);
}

void ResultsView::OnUpdate() {
  // A reset clears every flag, so a reset handled in this call also cancels any grow or
  // start-scrolling request that came with it.
  if (m_doc.m_bResetView) {
    m_doc.m_nPageTopLine = 0;
    SetScrollMode(false);
    m_sizeTotal = m_sizeInitial;
    m_doc.m_bScrolling = 0;
    m_doc.m_bStartScrolling = 0;
    m_doc.m_bResetView = 0;
    m_doc.m_bGrowView = 0;
  }
  if (m_doc.m_bGrowView) {
    // GrownLogHeight derives the new height from the current one; scroll mode then shows the
    // larger range.
    m_sizeTotal.cy = GrownLogHeight(m_sizeTotal.cy);
    SetScrollMode(true);
    m_doc.m_bGrowView = 0;
    // No full repaint here: AppendLogLine invalidates the new line's strip itself, and it calls
    // OnUpdate again separately for start-scrolling.
    return;
  }
  if (m_doc.m_bStartScrolling) {
    SetScrollMode(true);
    m_doc.m_bScrolling = 1;
    m_doc.m_bStartScrolling = 0;
  }
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ResultsView::AppendLogLine(const std::string& text) {
  CZefraDoc& log = m_doc;
  // Read before the line is stored; at least 1, so the jump offset below is never 0 when lines
  // exist.
  const int h = std::max(1, log.m_nLineHeight);
  StoreLogLine(log, text);

  // Growth is checked against the current virtual height and margin before the line is counted.
  if (LogNeedsGrow(log, m_sizeTotal.cy, m_nMarginLines)) {
    log.m_bGrowView = 1;
    OnUpdate();
  }
  if (LogNeedsPageJump(log, m_sizePage.cy, m_nMarginLines)) {
    MarkPageJump(log);
    // Scroll mode is switched on only at the first jump. m_bHasJumped records it for
    // MarginLinesAfterResize in OnSize.
    if (!log.m_bScrolling) {
      log.m_bStartScrolling = 1;
      m_bHasJumped = true;
      OnUpdate();
    }
    // Runs before CountLogLine, so m_nLineCount is still the new line's index and the view's top
    // lands on it. With 18-pixel rows and 40 earlier lines this asks for y 720, which ScrollTo may
    // clamp to the range end.
    ScrollTo(0, log.m_nLineCount * h);
    log.m_bForcePageJump = 0;
  }
  // After counting, m_nLineCount - 1 below is the index of the line just stored.
  CountLogLine(log);

  m_bDrawLastLineOnly = true;
  if (m_hWnd) {
    const RECT strip = LineRect(log.m_nLineCount - 1);
    // Only the new line's strip, without erase; OnPaint fills it and redraws just the rows
    // crossing it.
    InvalidateRect(m_hWnd, &strip, FALSE);
  }
  // Lets the line appear while a long operation runs without returning to the main loop.
  if (m_pump) m_pump();
}

void ResultsView::ClearLog() {
  ClearLogStorage(m_doc);
  // OnUpdate then applies whatever view flags the cleared document carries and repaints.
  OnUpdate();
}

void ResultsView::ShowStatusText(const std::string& text) {
  if (!m_pStatusBar) return;
  m_pStatusBar->SetPaneText(StatusBar::kMessagePane, ShownText(text));
  // The family test is a range, so it takes every family value from kFamilyTessin through
  // kFamilyPramond, and only when no upgrade runs.
  if (!m_doc.m_bUpgradeInProgress && m_doc.m_nModemFamily >= kFamilyTessin &&
      m_doc.m_nModemFamily <= kFamilyPramond)
    m_pStatusBar->SetPaneText(StatusBar::kFileTypePane, kFileTypeBlanks);
  // Shown at once, even inside a long operation that pumps rarely.
  if (m_pStatusBar->Handle()) UpdateWindow(m_pStatusBar->Handle());
}

void ResultsView::UpdateStatusLine() {
  const std::string text = ChooseStatusText(m_doc);
  // An empty choice leaves the current status text in place.
  if (!text.empty()) ShowStatusText(text);
}

void ResultsView::ShowProgressStatus() {
  // Called after scrolling, sizing, keys and focus, so during an upgrade the pane returns to
  // kStatusInProgress after each of them.
  if (m_doc.m_bUpgradeInProgress) ShowStatusText(kStatusInProgress);
}

SIZE ResultsView::ClientSize() const {
  // Before the first WM_SIZE both sizes are 0, and the page size is used instead.
  return m_sizeClient.cx > 0 || m_sizeClient.cy > 0 ? m_sizeClient : m_sizePage;
}

RECT ResultsView::LineRect(int index) const {
  const int h = m_doc.m_nLineHeight;
  // Strip in client coordinates: with 18-pixel rows, index 40 and scroll y 720, it spans 0 to 18.
  // A negative index, such as the -1 an empty log gives, is treated as row 0.
  const int top = std::max(0, index) * h - m_ptScroll.y;
  return RECT{0, top, m_sizePage.cx, top + h};
}

void ResultsView::OnSize(int cx, int cy) {
  // The margin depends on whether a page jump has happened since creation.
  m_nMarginLines = MarginLinesAfterResize(m_bHasJumped);
  m_sizeClient = {cx, cy};
  // Only the page height follows the client; the page width stays as OnInitialUpdate set it.
  m_sizePage.cy = cy;
  UpdateScrollBars();
  // Re-clamps the current position against the new client size; it repaints only if the position
  // changes.
  ScrollTo(m_ptScroll.x, m_ptScroll.y);
  ShowProgressStatus();
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ResultsView::SetScrollMode(bool on) {
  m_bScrollMode = on;
  // Leaving scroll mode returns to the origin. UpdateScrollBars below does nothing then, so hidden
  // bars keep their last range.
  if (!on) m_ptScroll = {0, 0};
  if (m_hWnd) ShowScrollBar(m_hWnd, SB_BOTH, on ? TRUE : FALSE);
  UpdateScrollBars();
}

void ResultsView::UpdateScrollBars() {
  if (!m_hWnd || !m_bScrollMode) return;
  const SIZE client = ClientSize();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  // SIF_DISABLENOSCROLL keeps a bar visible but disabled when everything fits, rather than hiding
  // it.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  // Range 0 to total - 1 with a page of the client size lets the bar reach total - client, the
  // same limit ScrollTo uses: 8640 tall and 600 shown gives positions 0 to 8040.
  si.nMax = std::max<LONG>(0, m_sizeTotal.cy - 1);
  si.nPage = static_cast<UINT>(std::max<LONG>(0, client.cy));
  si.nPos = m_ptScroll.y;
  SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  si.nMax = std::max<LONG>(0, m_sizeTotal.cx - 1);
  si.nPage = static_cast<UINT>(std::max<LONG>(0, client.cx));
  si.nPos = m_ptScroll.x;
  SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
}

void ResultsView::ScrollTo(int x, int y) {
  // Kept inside the scroll range, as the scroll bars would.
  const SIZE client = ClientSize();
  // Out of scroll mode both limits are 0, so every request lands on the origin.
  const int maxX = m_bScrollMode ? std::max<int>(0, m_sizeTotal.cx - client.cx) : 0;
  const int maxY = m_bScrollMode ? std::max<int>(0, m_sizeTotal.cy - client.cy) : 0;
  const POINT pos{std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)};
  // An unchanged position costs no repaint.
  if (pos.x == m_ptScroll.x && pos.y == m_ptScroll.y) return;
  m_ptScroll = pos;
  if (!m_hWnd) return;
  UpdateScrollBars();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ResultsView::OnVScroll(int code, int trackPos) {
  const int y = m_ptScroll.y;
  switch (code) {
    case SB_LINEUP: ScrollTo(m_ptScroll.x, y - m_sizeLine.cy); break;
    case SB_LINEDOWN: ScrollTo(m_ptScroll.x, y + m_sizeLine.cy); break;
    // A page step is the client height once OnSize has run, else the screen height.
    case SB_PAGEUP: ScrollTo(m_ptScroll.x, y - m_sizePage.cy); break;
    case SB_PAGEDOWN: ScrollTo(m_ptScroll.x, y + m_sizePage.cy); break;
    case SB_TOP: ScrollTo(m_ptScroll.x, 0); break;
    // The total height lies past the range; ScrollTo clamps it to the last page.
    case SB_BOTTOM: ScrollTo(m_ptScroll.x, m_sizeTotal.cy); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(m_ptScroll.x, trackPos); break;
    default: break;
  }
  ShowProgressStatus();
}

void ResultsView::OnHScroll(int code, int trackPos) {
  const int x = m_ptScroll.x;
  switch (code) {
    case SB_LINELEFT: ScrollTo(x - m_sizeLine.cx, m_ptScroll.y); break;
    case SB_LINERIGHT: ScrollTo(x + m_sizeLine.cx, m_ptScroll.y); break;
    // A horizontal page step is the page width, which stays the screen width from OnInitialUpdate.
    case SB_PAGELEFT: ScrollTo(x - m_sizePage.cx, m_ptScroll.y); break;
    case SB_PAGERIGHT: ScrollTo(x + m_sizePage.cx, m_ptScroll.y); break;
    case SB_LEFT: ScrollTo(0, m_ptScroll.y); break;
    case SB_RIGHT: ScrollTo(m_sizeTotal.cx, m_ptScroll.y); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(trackPos, m_ptScroll.y); break;
    default: break;
  }
  ShowProgressStatus();
}

bool ResultsView::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_PRIOR: OnVScroll(SB_PAGEUP); break;
    case VK_NEXT: OnVScroll(SB_PAGEDOWN); break;
    // Home and End move both axes, each through its own scroll call.
    case VK_HOME:
      OnVScroll(SB_TOP);
      OnHScroll(SB_LEFT);
      break;
    case VK_END:
      OnVScroll(SB_BOTTOM);
      OnHScroll(SB_RIGHT);
      break;
    case VK_UP: OnVScroll(SB_LINEUP); break;
    case VK_DOWN: OnVScroll(SB_LINEDOWN); break;
    case VK_LEFT: OnHScroll(SB_LINELEFT); break;
    case VK_RIGHT: OnHScroll(SB_LINERIGHT); break;
    default:
      // Other keys fall through to DefWindowProcW by the false result.
      ShowProgressStatus();
      return false;
  }
  return true;
}

void ResultsView::OnSetFocus() {
  ShowProgressStatus();
  m_bRedrawAll = true;
  // Full invalidation without erase; WM_ERASEBKGND is also answered without erasing.
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void ResultsView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // The whole damaged area is drawn afresh: only lines that cross it are drawn, so a new
  // line's strip costs one line.
  FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ oldFont = SelectObject(dc, m_hFont);
  SetBkMode(dc, TRANSPARENT);
  const int h = std::max(1, m_doc.m_nLineHeight);
  const int n = m_doc.m_bWrapped ? kWrappedPaintLines : m_doc.m_nLineCount;
  // Rows crossing the damaged area: with 18-pixel rows, a paint area from 0 to 600 and scroll y
  // 720, the loop covers rows 40 up to 74, or fewer if the log ends sooner.
  const int first = std::max(0, static_cast<int>(ps.rcPaint.top + m_ptScroll.y) / h);
  const int end = std::min(n, static_cast<int>(ps.rcPaint.bottom + m_ptScroll.y) / h + 1);
  for (int i = first; i < end; ++i) {
    const std::string& line = m_doc.m_astrLog[static_cast<size_t>(i)];
    // Empty slots leave the white fill as it is.
    if (line.empty()) continue;
    SetTextColor(dc, IsTroubleLine(line) ? RGB(255, 0, 0) : RGB(0, 0, 0));
    const std::wstring shown = ShownText(line);
    // Text starts one average character from the left edge and moves left with the horizontal
    // scroll.
    TextOutW(dc, m_doc.m_nCharWidth - m_ptScroll.x, i * h - m_ptScroll.y, shown.c_str(),
             static_cast<int>(shown.size()));
  }
  SelectObject(dc, oldFont);
  m_bDrawLastLineOnly = false;
  m_bRedrawAll = false;
  EndPaint(m_hWnd, &ps);
}

LRESULT CALLBACK ResultsView::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE is the first message to carry the creation parameter; earlier messages find no
  // pointer and go to DefWindowProcW below.
  if (msg == WM_NCCREATE) {
    auto* view = static_cast<ResultsView*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    view->m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
  }
  auto* view = reinterpret_cast<ResultsView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!view) return DefWindowProcW(hwnd, msg, wp, lp);
  // The last message a window gets; the pointer and m_hWnd are cleared so the destructor does not
  // destroy the window a second time.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    view->m_hWnd = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return view->Handle(msg, wp, lp);
}

LRESULT ResultsView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills what it draws
    // Width and height are the low and high words of the new client size.
    case WM_SIZE: OnSize(LOWORD(lp), HIWORD(lp)); return 0;
    case WM_VSCROLL: OnVScroll(LOWORD(wp), TrackPosition(m_hWnd, SB_VERT)); return 0;
    case WM_HSCROLL: OnHScroll(LOWORD(wp), TrackPosition(m_hWnd, SB_HORZ)); return 0;
    case WM_MOUSEWHEEL: {
      // Partial deltas add up: a wheel reporting 40 per notch scrolls nothing until 120 is
      // reached, then three lines. The remainder is kept for the next message.
      m_nWheelDelta += GET_WHEEL_DELTA_WPARAM(wp);
      for (; m_nWheelDelta >= WHEEL_DELTA; m_nWheelDelta -= WHEEL_DELTA)
        for (int i = 0; i < 3; ++i) OnVScroll(SB_LINEUP);
      for (; m_nWheelDelta <= -WHEEL_DELTA; m_nWheelDelta += WHEEL_DELTA)
        for (int i = 0; i < 3; ++i) OnVScroll(SB_LINEDOWN);
      return 0;
    }
    case WM_KEYDOWN:
      if (OnKeyDown(wp)) return 0;
      break;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    // A click takes focus, so keys then scroll the view.
    case WM_LBUTTONDOWN: SetFocus(m_hWnd); return 0;
    // Asks for arrow keys, so they reach WM_KEYDOWN when the view sits among dialog-style
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: break;
  }
  return DefWindowProcW(m_hWnd, msg, wp, lp);
}

}  // namespace zefra::win32
