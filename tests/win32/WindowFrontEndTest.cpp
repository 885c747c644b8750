// The window program's front end: the message-box flags, and the bounded wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

#include "ResultsView.h"
#include "Win32FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

// Each style is the OR of a button flag, an icon flag and, only for boxes with two buttons, the
// second-button default.
TEST(WindowMessageBox, StyleCarriesButtonsIconAndDefault) {
  struct Case {
    MsgButtons buttons;
    MsgIcon icon;
    bool defaultNo;
    UINT style;
  };
  const Case cases[] = {
      {MsgButtons::Ok, MsgIcon::Exclamation, false, MB_OK | MB_ICONEXCLAMATION},
      {MsgButtons::Ok, MsgIcon::None, false, MB_OK},
      {MsgButtons::YesNo, MsgIcon::Question, false, MB_YESNO | MB_ICONQUESTION},
      {MsgButtons::YesNo, MsgIcon::Question, true, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
      {MsgButtons::OkCancel, MsgIcon::Information, false, MB_OKCANCEL | MB_ICONINFORMATION},
      {MsgButtons::OkCancel, MsgIcon::Stop, true, MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2},
      // One button: nothing to default to.
      {MsgButtons::Ok, MsgIcon::Stop, true, MB_OK | MB_ICONSTOP},
  };
  // The failure message prints the row's enum values as numbers and the flag, so the failing case
  // can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxStyle(c.buttons, c.icon, c.defaultNo), c.style)
        << static_cast<int>(c.buttons) << "/" << static_cast<int>(c.icon) << "/" << c.defaultNo;
}

TEST(WindowMessageBox, AnswerOfEachButton) {
  EXPECT_EQ(AnswerOf(IDYES), MsgAnswer::Yes);
  EXPECT_EQ(AnswerOf(IDNO), MsgAnswer::No);
  EXPECT_EQ(AnswerOf(IDOK), MsgAnswer::Ok);
  EXPECT_EQ(AnswerOf(IDCANCEL), MsgAnswer::Cancel);
  // A box that could not be shown answers 0: never a yes.
  EXPECT_EQ(AnswerOf(0), MsgAnswer::Cancel);
}

// A window that counts the messages dispatched to it.
struct CountingWindow {
  // Only WM_APP is counted. Everything else goes to the default procedure so creation and
  // destruction still work. The count is static because this callback has no instance.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) ++count;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  CountingWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZefraTestCounting";
    // A second registration of the same class in this process fails, but the window below is still
    // created from the first one.
    RegisterClassW(&wc);
    // HWND_MESSAGE makes a message-only window: never shown, yet messages posted to it reach this
    // thread's queue.
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }
  ~CountingWindow() { DestroyWindow(hwnd); }
  HWND hwnd;
  static inline int count = 0;
};

// The waits are as long as a wait can be: one that does not end on what it waits for never
// returns.
constexpr uint32_t kForever = INT_MAX;

TEST(WindowWait, EndsOnTheSignalledPortEvent) {
  CZefraDoc doc;
  ResultsView view(doc);
  Win32FrontEnd ui(doc, view);
  // Manual-reset and created signalled, so it stays signalled through both waits. An auto-reset
  // event would be cleared by the first wait and leave the second with nothing to end on.
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  ui.WaitForEvents(HandleToLong(event), kForever);
  // This variant takes microseconds. The product is formed in 64 bits because INT_MAX times 1000
  // overflows 32.
  ui.WaitForEventsMicro(HandleToLong(event), uint64_t{kForever} * 1000u);
  CloseHandle(event);
}

TEST(WindowWait, EndsOnAMessageAndDispatchesIt) {
  CZefraDoc doc;
  ResultsView view(doc);
  Win32FrontEnd ui(doc, view);
  CountingWindow window;
  ASSERT_NE(window.hwnd, nullptr);
  CountingWindow::count = 0;
  // Manual-reset and never signalled, so only the posted message can end the wait.
  HANDLE quiet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PostMessageW(window.hwnd, WM_APP, 0, 0);
  ui.WaitForEvents(HandleToLong(quiet), kForever);
  EXPECT_EQ(CountingWindow::count, 1);
  PostMessageW(window.hwnd, WM_APP, 0, 0);
  // With -1 in place of a handle, the posted message alone ends the wait.
  ui.WaitForEvents(-1, kForever);
  EXPECT_EQ(CountingWindow::count, 2);
  CloseHandle(quiet);
}

TEST(WindowWait, PumpLeavesTheQuitMessageForTheMainLoop) {
  CZefraDoc doc;
  ResultsView view(doc);
  Win32FrontEnd ui(doc, view);
  // The quit flag is set before pumping, so the peek below finds it only if the pump left it in
  // the queue.
  PostQuitMessage(7);
  ui.PumpWaitingMessages();
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // wParam carries the exit code given to PostQuitMessage.
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
}  // namespace zefra::win32
