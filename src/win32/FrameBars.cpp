/*
 * Creates and drives the frame's status bar and toolbar as common-control child windows. StatusBar
 * keeps each pane's text and enabled flag in m_panes and sends the control only what changed,
 * through Show. Layout sizes the four right-hand panes from their texts and gives the message pane
 * the rest. ToolBar builds its buttons from the engine's toolbar layout, mapping command ids to
 * images in the standard and view bitmaps. Create fills the panes, so pane calls made before it do
 * nothing.
 */
#include "FrameBars.h"

#include <commctrl.h>

#include "run/CommandIds.h"
#include "run/CommandTable.h"

namespace zefra::win32 {
namespace {

// Texts in pane order; the empty message entry becomes "Ready" at creation, and the other four set
// their panes' widths in Layout.
const wchar_t* const kIndicators[] = {L"", L"CAP", L"NUM", L"SCRL", L"FILETYPE"};
constexpr int kIndicatorKeys[] = {0, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL, 0};

// Images of the common controls' standard (S) and view (V) bitmaps.
struct ButtonImage {
  int id;
  bool view;
  int index;
};
const ButtonImage kImages[] = {
    {ID_FILE_NEW, false, STD_FILENEW},
    {ID_FILE_OPEN, false, STD_FILEOPEN},
    {ID_FILE_SAVE, false, STD_FILESAVE},
    {ID_SELECT_UPGRADE_FILES, true, VIEW_PARENTFOLDER},
    {ID_SAVE_UPGRADE_RESULTS, true, VIEW_DETAILS},
    {ID_CONFIGURE_AUTO, false, STD_PROPERTIES},
    {ID_CONFIGURE_MANUAL, true, VIEW_LIST},
    {ID_INITIATE_UPGRADE, false, STD_REDOW},
    {ID_DETECT_MODEMS, false, STD_FIND},
    {ID_FILE_PRINT, false, STD_PRINT},
    {ID_APP_ABOUT, false, STD_HELP},
};

}  // namespace

bool StatusBar::Create(HWND parent) {
  m_hWnd = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                           0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_VIEW_STATUS_BAR)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!m_hWnd) return false;
  m_panes.clear();
  for (const wchar_t* text : kIndicators) m_panes.push_back({text, true});
  m_panes[kMessagePane].text = L"Ready";
  Layout();
  return true;
}

void StatusBar::Layout() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(GetParent(m_hWnd), &client);
  HDC dc = GetDC(m_hWnd);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int widths[5];
  int right = client.right - GetSystemMetrics(SM_CXVSCROLL);
  // SB_SETPARTS takes right edges, so they are worked out from the right, each pane being its text
  // width plus two average character widths. With a 1000-pixel client, a 17-pixel scroll width,
  // "FILETYPE" 50 wide and 7-pixel characters, pane 4 ends at 983 and pane 3 at 919.
  for (int i = 4; i >= 1; --i) {
    widths[i] = right;
    SIZE extent{};
    GetTextExtentPoint32W(dc, kIndicators[i], static_cast<int>(wcslen(kIndicators[i])), &extent);
    right -= extent.cx + 2 * tm.tmAveCharWidth;
  }
  // A frame too narrow for the indicators would give a zero or negative edge, so it is clamped to
  // 1.
  widths[0] = right > 0 ? right : 1;
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  SendMessageW(m_hWnd, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(widths));
  // The stored texts are sent again after the parts change; Show skips those already shown.
  for (int i = 0; i < static_cast<int>(m_panes.size()); ++i) Show(i);
}

void StatusBar::Show(int pane) {
  const std::wstring shown = m_panes[pane].enabled ? m_panes[pane].text : std::wstring();
  // A disabled pane shows empty but keeps its text in m_panes; comparing with the control's text
  // avoids a send when nothing changed.
  if (PaneText(pane) == shown) return;
  SendMessageW(m_hWnd, SB_SETTEXTW, pane, reinterpret_cast<LPARAM>(shown.c_str()));
}

std::wstring StatusBar::PaneText(int pane) const {
  if (!m_hWnd) return std::wstring();
  // The length comes in the low word; the buffer has one more character for the NUL that
  // SB_GETTEXT writes and is trimmed back after.
  const LRESULT length = LOWORD(SendMessageW(m_hWnd, SB_GETTEXTLENGTHW, pane, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(m_hWnd, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

void StatusBar::SetPaneText(int pane, const std::wstring& text) {
  if (pane < 0 || pane >= static_cast<int>(m_panes.size())) return;
  m_panes[pane].text = text;
  Show(pane);
}

void StatusBar::SetPaneEnabled(int pane, bool enabled) {
  // An unchanged flag returns early, so repeated refreshes with the same key state send nothing.
  if (pane < 0 || pane >= static_cast<int>(m_panes.size()) || m_panes[pane].enabled == enabled)
    return;
  m_panes[pane].enabled = enabled;
  Show(pane);
}

void StatusBar::UpdateIndicators() {
  // Bit 0 of GetKeyState is a lock key's toggle state, so "CAP", "NUM" or "SCRL" shows while that
  // lock is on.
  for (int i = 1; i <= 3; ++i) SetPaneEnabled(i, (GetKeyState(kIndicatorKeys[i]) & 1) != 0);
}

bool ToolBar::Create(HWND parent, UINT dpi) {
  m_hWnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                           WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0,
                           0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_VIEW_TOOLBAR)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!m_hWnd) return false;
  SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The large images from 150 % on, so the buttons keep their size on the screen.
  const bool large = dpi >= 144;
  // TB_LOADIMAGES returns the index the bitmap's first image takes in the toolbar's list, so a
  // button's image is that base plus its STD_ or VIEW_ offset.
  const LRESULT stdBase = SendMessageW(m_hWnd, TB_LOADIMAGES,
                                       large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR,
                                       reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  const LRESULT viewBase = SendMessageW(m_hWnd, TB_LOADIMAGES,
                                        large ? IDB_VIEW_LARGE_COLOR : IDB_VIEW_SMALL_COLOR,
                                        reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  std::vector<TBBUTTON> buttons;
  for (int id : ToolbarLayout()) {
    // A zeroed button: a separator needs only its style, and a command without a kImages entry
    // keeps image 0.
    TBBUTTON b{};
    if (id == ID_SEPARATOR) {
      b.fsStyle = BTNS_SEP;
    } else {
      b.idCommand = id;
      b.fsState = 0;  // enabled by the first refresh
      b.fsStyle = BTNS_BUTTON;
      for (const ButtonImage& image : kImages)
        if (image.id == id) b.iBitmap = static_cast<int>((image.view ? viewBase : stdBase) + image.index);
    }
    buttons.push_back(b);
  }
  SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
  return true;
}

void ToolBar::SetState(int id, bool enabled) {
  // TB_GETSTATE gives -1 for an id the toolbar lacks, so commands not on the bar are skipped, and
  // an unchanged state sends nothing.
  const LRESULT state = SendMessageW(m_hWnd, TB_GETSTATE, id, 0);
  if (state == -1 || ((state & TBSTATE_ENABLED) != 0) == enabled) return;
  SendMessageW(m_hWnd, TB_ENABLEBUTTON, id, MAKELONG(enabled ? TRUE : FALSE, 0));
}

}  // namespace zefra::win32
