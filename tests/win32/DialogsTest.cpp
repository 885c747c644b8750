/*
 * Exercises the program's Win32 dialogs on a real desktop. Each test builds a document, a fake
 * clock and a scripted front end over a hidden owner window, opens a dialog, and checks three
 * things: its controls, what it writes back to the document, and any message boxes the front end
 * records. Modal dialogs run their own message loop, so ModalDriver acts on them from a thread
 * timer while the call under test blocks. Modeless windows are driven directly through Pump and
 * PressEscape. SetTextCounter subclasses a control to count WM_SETTEXT, and DialogCreationRefused
 * installs a CBT hook that fails dialog-class windows, to reach the failure paths.
 */
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AboutDialog.h"
#include "ConfigureDialogs.h"
#include "fakes/FakeClock.h"
#include "ProbingNotice.h"
#include "ProgressWindow.h"
#include "ResourceIds.h"
#include "ResultsOutput.h"
#include "fakes/ScriptedFrontEnd.h"
#include "UnderWine.h"
#include "core/AboutText.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

std::wstring Text(HWND window) {
  // Zeroed first, so a call that copies nothing still leaves an empty string.
  wchar_t buffer[512] = {};
  // The count includes the terminator, so at most 511 characters come back and a longer caption is
  // cut.
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

// GetDlgItem gives null for an id the dialog lacks, so a wrong id reads as empty text rather than
// failing.
std::wstring ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

// The hidden main window the dialogs are shown over.
struct HiddenOwner {
  // Created without WS_VISIBLE, so it is never shown, yet it can own dialogs and be enabled and
  // disabled; STATIC needs no class of its own to be registered.
  HWND hWnd = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ~HiddenOwner() { DestroyWindow(hWnd); }
};

// Dispatches what is waiting, offering it to `dialog` first as a window program's loop does.
void Pump(HWND dialog) {
  MSG msg;
  // Drains every queued message of the thread, not only the dialog's, and returns as soon as the
  // queue is empty; anything posted later waits for the next call.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // IsDialogMessageW turns keys such as Escape into the dialog's commands; a message it has
    // handled must not be dispatched a second time.
    if (dialog && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Escape as the keyboard gives it, to the window's focused control.
void PressEscape(HWND dialog) {
  HWND focus = GetFocus();
  // Posting to the focused child mirrors real input, so IsDialogMessageW gets to map Escape to
  // IDCANCEL; with no focus inside the dialog the key goes to the dialog itself.
  PostMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  // Pumping at once makes the key's effect visible to the checks that follow the call.
  Pump(dialog);
}

// Acts on a modal dialog from inside its loop: a timer finds it by caption. One that never
// shows up is cancelled, so a wrong caption fails the test instead of hanging it.
class ModalDriver {
 public:
  ModalDriver(std::wstring caption, std::function<void(HWND)> act)
      : caption_(std::move(caption)), act_(std::move(act)) {
    // Only one driver can work at a time: a second driver alive at once would take over current_
    // and with it every tick.
    current_ = this;
    // A thread timer with no window, firing every 20 ms; its WM_TIMER is dispatched by whichever
    // message loop runs on this thread, including the modal dialog's own, which is how Tick runs
    // while the tested call blocks.
    timer_ = SetTimer(nullptr, 0, 20, Tick);
  }
  ~ModalDriver() {
    // The timer is killed before current_ is cleared, so no later tick reaches a driver that is
    // gone.
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  // Set only when the caption matched, so tests can tell an action that never ran from one that
  // passed.
  bool found = false;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* self = current_;
    if (!self || self->done_) return;
    // Looks for a window of the standard dialog class with exactly this caption.
    HWND dialog = FindWindowW(L"#32770", self->caption_.c_str());
    // Only misses are counted: 250 ticks at 20 ms gives up after about five seconds, while a
    // dialog that appears is acted on at its first tick.
    if (!dialog && ++self->ticks_ < 250) return;
    // done_ makes the action or the give-up run at most once, even though the timer keeps firing
    // until the driver is destroyed.
    self->done_ = true;
    if (!dialog) {
      // Cancelling whatever window is active ends a modal loop shown under another caption, so the
      // call under test returns instead of blocking.
      if (HWND other = GetActiveWindow()) PostMessageW(other, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    self->found = true;
    self->act_(dialog);
  }
  // The one driver the static callback can reach, since a TIMERPROC gets no user data.
  static inline ModalDriver* current_ = nullptr;
  std::wstring caption_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool done_ = false;
};

// Posted, not sent: the dialog's loop handles the command after the driver's action has returned.
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, id, 0); }

class Win32Dialogs : public ::testing::Test {
 protected:
  // Fresh per test; ui is built from doc and clock, so those two must stay declared before it.
  CZefraDoc doc;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  HiddenOwner owner;
};

// The counted texts a static control is given.
struct SetTextCounter {
  // Static, so Proc, which has no object, can reach them; each new counter sets count back to
  // zero.
  static inline int count = 0;
  static inline WNDPROC original = nullptr;
  static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Counted before forwarding, so a WM_SETTEXT carrying the text already shown still counts;
    // that is what shows whether the code under test skips an unchanged text itself.
    if (message == WM_SETTEXT) ++count;
    return CallWindowProcW(original, hWnd, message, wParam, lParam);
  }
  explicit SetTextCounter(HWND control) {
    count = 0;
    // SetWindowLongPtrW returns the previous procedure, and Proc forwards every message to it so
    // the control keeps working.
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
  }
};

// Refuses every dialog window this thread creates, as a system out of resources would.
struct DialogCreationRefused {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    // A CBT hook sees each window before it exists; returning non-zero for HCBT_CREATEWND makes
    // the creation, and so the dialog call, fail.
    if (code == HCBT_CREATEWND) {
      const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
      // Only a class given as the dialog-class atom is refused; windows named by a class string
      // pass on to the next hook.
      if (create->lpcs->lpszClass == MAKEINTATOM(32770)) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // Hooks this thread only; the destructor removes it at the end of the enclosing scope.
  HHOOK hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  ~DialogCreationRefused() { UnhookWindowsHookEx(hook); }
};

TEST_F(Win32Dialogs, ModelessWindowsDisableTheirOwnerOnlyWhileTheyExist) {
  SKIP_WITHOUT_DISPLAY();
  struct Case {
    const char* name;
    bool ownerEnabledBefore;
    bool creationRefused;
  };
  // Three owner situations: normally enabled, already disabled (which must not be re-enabled on
  // exit), and creation refused by the hook.
  const Case cases[] = {{"enabled owner", true, false},
                        {"owner already disabled stays so", false, false},
                        {"failed creation gives the owner back", true, true}};
  // Each window lives only inside its lambda, so the owner is sampled while the window exists and
  // checked again after it is gone.
  const std::function<bool(HWND, bool&)> windows[] = {
      [](HWND o, bool& ownerDisabledInside) {
        ProgressWindow w;
        const bool created = w.Create(o, L"Modem X Firmware Upgrade");
        ownerDisabledInside = !IsWindowEnabled(o);
        return created;
      },
      [](HWND o, bool& ownerDisabledInside) {
        ProbingNotice w;
        const bool created = w.Create(o);
        ownerDisabledInside = !IsWindowEnabled(o);
        return created;
      }};
  for (const auto& window : windows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The owner's starting state is set on every round, so one case cannot leave it changed for
      // the next.
      EnableWindow(owner.hWnd, c.ownerEnabledBefore);
      bool disabledInside = false;
      bool created;
      // The hook lives only for the call that should fail, so the later checks run without it.
      if (c.creationRefused) {
        DialogCreationRefused refused;
        created = window(owner.hWnd, disabledInside);
      } else {
        created = window(owner.hWnd, disabledInside);
      }
      // Created exactly when no hook was present. The next check then expects the owner disabled
      // inside whenever a window was made or the owner started disabled; refused creation with an
      // enabled owner expects it still enabled.
      EXPECT_EQ(created, !c.creationRefused);
      // A failed Create gives the owner back at once, not only when the object goes.
      EXPECT_EQ(disabledInside, created || !c.ownerEnabledBefore);
      // Once the window is gone the owner is back to exactly its starting state.
      EXPECT_EQ(IsWindowEnabled(owner.hWnd) != FALSE, c.ownerEnabledBefore);
    }
  }
}

TEST_F(Win32Dialogs, ProgressWindowSetsAnEqualPercentTextOnceAndStaysOnEscape) {
  SKIP_WITHOUT_DISPLAY();
  ProgressWindow progress;
  int closeRequests = 0;
  // The handler counts instead of closing, so the test sees whether the window asks to close
  // rather than whether it ends.
  progress.SetCloseRequestHandler([&] { ++closeRequests; });
  ASSERT_TRUE(progress.Create(owner.hWnd, L"Modem X Firmware Upgrade"));
  HWND window = progress.Handle();
  EXPECT_EQ(Text(window), L"Modem X Firmware Upgrade");

  // Subclassed after Create, so only the texts set from here on are counted.
  SetTextCounter counter(GetDlgItem(window, IDC_PROGRESS_PERCENT));
  progress.SetPercentText(L"37%");
  progress.SetPercentText(L"37%");
  // The repeated text must not reach the control again: one WM_SETTEXT for two equal calls.
  EXPECT_EQ(SetTextCounter::count, 1);
  progress.SetPercentText(L"38%");
  EXPECT_EQ(SetTextCounter::count, 2);
  EXPECT_EQ(ItemText(window, IDC_PROGRESS_PERCENT), L"38%");

  // A range beyond the bar's 16 bits (a loader module over 64 KiB) keeps its top.
  progress.SetRange(0, 200000);
  progress.SetPosition(150000);
  HWND bar = GetDlgItem(window, IDC_PROGRESS_BAR);
  // PBM_GETRANGE with FALSE returns the high limit, so reading back 200000 shows the top was not
  // cut to 65535.
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 200000);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 150000);

  // Escape reaches the window as IDCANCEL through IsDialogMessageW, and the window must ignore it.
  PressEscape(window);
  EXPECT_TRUE(IsWindow(window)) << "Escape must not end the window";
  EXPECT_EQ(closeRequests, 0);
  // Sent, not posted, so the command is handled before the checks below.
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(closeRequests, 1) << "the close button is the program's close request";
}

TEST_F(Win32Dialogs, ProbingNoticeStopsOnCancelEscapeAndClose) {
  SKIP_WITHOUT_DISPLAY();
  // Three ways of asking to stop (the Cancel button, the Escape key and the close command); each
  // must have the same effect.
  const std::function<void(HWND)> requests[] = {
      [](HWND w) { SendMessageW(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); },
      [](HWND w) { PressEscape(w); },
      [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  for (size_t i = 0; i < std::size(requests); ++i) {
    SCOPED_TRACE(i);
    // A new notice for each way, so one request cannot mask another.
    ProbingNotice notice;
    ASSERT_TRUE(notice.Create(owner.hWnd));
    HWND window = notice.Handle();
    EXPECT_EQ(Text(window), L"Getting System Configuration...");
    // Focus on Cancel makes PressEscape post the key to that button, as a real keypress would.
    SetFocus(GetDlgItem(window, IDCANCEL));
    EXPECT_FALSE(notice.Cancelled());
    requests[i](window);
    EXPECT_TRUE(notice.Cancelled());
    EXPECT_TRUE(IsWindow(window)) << "the notice stays until the probe ends";
    EXPECT_EQ(ItemText(window, IDC_SYSTEM_CONFIG_TEXT),
              L"Stopping when the port being probed has answered...");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDCANCEL)));
    // After a cancel, a close request only changes the message to say when the program will close.
    notice.CloseRequested();
    EXPECT_EQ(ItemText(window, IDC_SYSTEM_CONFIG_TEXT),
              L"Zefra will close when the probe of the current port has ended...");
  }
}

TEST_F(Win32Dialogs, ModemChoiceReturnsTheLabelBytesNotTheShownText) {
  SKIP_WITHOUT_DISPLAY();
  // A Latin-1 label (not UTF-8): shown as "Modém", returned as the bytes it came as.
  const std::vector<std::string> labels = {"Modem COM1", "Mod\xe9m COM3", "Other COM4"};
  std::wstring prompt, listText;
  // The caption is passed below as bytes with the Latin-1 character, so finding the window by this
  // wide caption also checks how the caption was converted.
  ModalDriver driver(L"Run caption \u00e9", [&](HWND dialog) {
    prompt = ItemText(dialog, IDC_SELECT_PROMPT);
    listText = ItemText(dialog, IDC_MODEM_LIST);
    Press(dialog, IDOK);
  });
  std::string chosen;
  // Index 1 is preselected, so OK is pressed without touching the list.
  int chosenIndex = 1;  // the engine's preselection
  ASSERT_TRUE(ChooseModemDialog(owner.hWnd, doc, ui, "Run caption \xe9", "Select a modem", labels,
                                chosen, chosenIndex));
  EXPECT_TRUE(driver.found);
  EXPECT_EQ(prompt, L"Select a modem");
  // The combo box shows its selected entry, so this is the preselected label as converted for
  // display.
  EXPECT_EQ(listText, L"Mod\u00e9m COM3");
  // The bytes returned are the input label itself, not a round trip through the shown text.
  EXPECT_EQ(chosen, labels[1]);
  EXPECT_EQ(chosenIndex, 1);
  // No message box was shown along the way.
  EXPECT_TRUE(ui.boxes.empty());
}

// Without a preselection OK waits: Enter (or a stale OK) takes no empty choice.
TEST_F(Win32Dialogs, ModemChoiceWithoutASelectionKeepsOkDisabled) {
  SKIP_WITHOUT_DISPLAY();
  const std::vector<std::string> labels = {"Unknown Modem COM1", "Korvo Veloma COM5"};
  bool okAtOpen = true, okAfterPick = false;
  ModalDriver driver(L"Select Veloma modem", [&](HWND dialog) {
    okAtOpen = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // ignored: the dialog stays
    HWND list = GetDlgItem(dialog, IDC_MODEM_LIST);
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's pick would bring is sent by hand next.
    SendMessageW(list, CB_SETCURSEL, 1, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MODEM_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    okAfterPick = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    Press(dialog, IDOK);
  });
  std::string chosen;
  // -1 means no preselection, which is what must leave OK disabled at first.
  int chosenIndex = -1;
  ASSERT_TRUE(ChooseModemDialog(owner.hWnd, doc, ui, "Select Veloma modem", "Select Veloma modem",
                                labels, chosen, chosenIndex));
  EXPECT_FALSE(okAtOpen);
  EXPECT_TRUE(okAfterPick);
  EXPECT_EQ(chosen, labels[1]);
  EXPECT_EQ(chosenIndex, 1);
}

TEST_F(Win32Dialogs, ModemChoiceCancelChangesNothing) {
  SKIP_WITHOUT_DISPLAY();
  // An empty caption is passed below, yet the driver looks for this one; the test expects it as
  // the fallback caption.
  ModalDriver driver(L"Auto Configure", [](HWND dialog) { Press(dialog, IDCANCEL); });
  // Values the dialog would not produce itself, so any write on cancel shows.
  std::string chosen = "kept";
  int chosenIndex = 4;
  EXPECT_FALSE(ChooseModemDialog(owner.hWnd, doc, ui, "", "Select a modem", {"Modem COM1"},
                                 chosen, chosenIndex));
  EXPECT_TRUE(driver.found);
  EXPECT_EQ(chosen, "kept");
  EXPECT_EQ(chosenIndex, 4);
}

TEST_F(Win32Dialogs, ManualConfigureOffersItsListsAndStoresEveryChoice) {
  SKIP_WITHOUT_DISPLAY();
  // The state the dialog starts from: two lines, baud index 13, parity index 4, and automatic
  // configuration on, which OK must switch off.
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_strProductName = "Veloma 33";
  doc.m_nPortCount = 2;
  doc.m_astrLineNames[0] = "Veloma 33 on COM2";
  doc.m_astrLineNames[1] = "Unknown modem on COM7";
  doc.m_nBaudRateIndex = 13;
  doc.m_nParityIndex = 4;
  doc.m_bAutoConfigure = 1;
  std::vector<int> counts;
  std::wstring prompt, baudShown;
  ModalDriver driver(L"Manual Configure", [&](HWND dialog) {
    prompt = ItemText(dialog, IDC_SELECT_PROMPT);
    for (int id : {IDC_MODEM_LIST, IDC_BAUD_RATE, IDC_FLOW_CONTROL, IDC_DATA_BITS, IDC_PARITY,
                   IDC_STOP_BITS})
      counts.push_back(static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)));
    baudShown = ItemText(dialog, IDC_BAUD_RATE);
    // Each list a different index, so a crossed pair shows.
    SendDlgItemMessageW(dialog, IDC_MODEM_LIST, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, IDC_BAUD_RATE, CB_SETCURSEL, 14, 0);
    SendDlgItemMessageW(dialog, IDC_DATA_BITS, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, IDC_PARITY, CB_SETCURSEL, 2, 0);
    SendDlgItemMessageW(dialog, IDC_STOP_BITS, CB_SETCURSEL, 1, 0);
    Press(dialog, IDOK);
  });
  OnConfigureManual(owner.hWnd, doc, ui);
  EXPECT_TRUE(driver.found);
  EXPECT_EQ(prompt, L"Select Veloma 33 modem");
  // One count per list in the order read: two lines, 15 baud rates, one flow choice, two data-bit
  // sizes, five parities and two stop-bit settings.
  EXPECT_EQ(counts, (std::vector<int>{2, 15, 1, 2, 5, 2}));
  // Read before the action changes anything, so this is the text of the preselected entry 13.
  EXPECT_EQ(baudShown, L"*115,200");
  EXPECT_EQ(doc.m_strSelectedModem, "Unknown modem on COM7");
  // The port name is derived from the chosen line, entry 1.
  EXPECT_EQ(doc.m_strPortName, "COM7");
  EXPECT_EQ(doc.m_nBaudRateIndex, 14);
  // Flow control was left alone and offers one entry, so it reads 0.
  EXPECT_EQ(doc.m_nFlowControlIndex, 0);
  EXPECT_EQ(doc.m_nDataBitsIndex, 1);
  EXPECT_EQ(doc.m_nParityIndex, 2);
  EXPECT_EQ(doc.m_nStopBitsIndex, 1);
  EXPECT_EQ(doc.m_bAutoConfigure, 0);
  EXPECT_EQ(doc.m_bModemChosen, 1);
}

TEST_F(Win32Dialogs, AboutShowsTheReleaseAndTheBrandNotice) {
  SKIP_WITHOUT_DISPLAY();
  // A non-ASCII byte in the brand checks how the notice converts it for display.
  doc.m_strBrandName = "Acm\xe9";
  std::wstring version, notice;
  bool icon = false;
  ModalDriver driver(L"About", [&](HWND dialog) {
    version = ItemText(dialog, IDC_ABOUT_VERSION);
    notice = ItemText(dialog, IDC_ABOUT_NOTICE);
    // A non-null STM_GETICON means the static control was given an icon.
    icon = SendDlgItemMessageW(dialog, IDC_ABOUT_ICON, STM_GETICON, 0, 0) != 0;
    Press(dialog, IDOK);
  });
  OnAppAbout(owner.hWnd, doc, ui);
  EXPECT_TRUE(driver.found);
  const std::string line = AboutVersionLine();
  // Widened one char to one wide char, so this compares the version line as plain ASCII.
  EXPECT_EQ(version, std::wstring(line.begin(), line.end()));
  EXPECT_EQ(notice, L"Licensed for the upgrade of modems sold as Acm\u00e9");
  EXPECT_TRUE(icon);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Win32Dialogs, ADialogThatCannotBeShownIsToldAndChangesNothing) {
  SKIP_WITHOUT_DISPLAY();
  // A value that every failing path must leave as it is.
  doc.m_strSelectedModem = "old";
  struct Case {
    const char* message;
    std::function<void()> show;
  };
  // One entry per dialog: the text the front end must show when that dialog cannot be created.
  const Case cases[] = {
      {"Could not create About dialog box", [&] { OnAppAbout(owner.hWnd, doc, ui); }},
      {"Could not create auto settings dialog box",
       [&] { OnConfigureAuto(owner.hWnd, doc, ui); }},
      {"Could not create manual settings dialog box",
       [&] { OnConfigureManual(owner.hWnd, doc, ui); }},
      {"Could not create modem select dialog box", [&] {
         std::string chosen;
         int index = 0;
         EXPECT_FALSE(ChooseModemDialog(owner.hWnd, doc, ui, "Select a modem", "Select a modem",
                                        {"Modem COM1"}, chosen, index));
       }},
  };
  for (const Case& c : cases) {
    // Cleared each round so only this dialog's boxes are counted.
    ui.boxes.clear();
    {
      // Scoped so the hook is removed as soon as the dialog's call returns.
      DialogCreationRefused refused;
      c.show();
    }
    // Exactly one box per failure, and nothing more shown after it.
    ASSERT_EQ(ui.boxes.size(), 1u) << c.message;
    EXPECT_EQ(ui.boxes[0].text, c.message);
    EXPECT_EQ(ui.boxes[0].caption, "Zefra");
    EXPECT_EQ(doc.m_strSelectedModem, "old");
    EXPECT_EQ(doc.m_bModemChosen, 0);
  }
}

TEST_F(Win32Dialogs, CopyPutsTheLogLinesOnTheClipboardAsText) {
  SKIP_WITHOUT_DISPLAY();
  doc.m_astrLog[0] = "a";
  doc.m_astrLog[1] = "b\xe9";
  doc.m_astrLog[2] = "c";
  // Three log lines, each expected on the clipboard followed by CR LF.
  doc.m_nLineCount = 3;
  OnEditCopy(owner.hWnd, doc, ui);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_TRUE(OpenClipboard(owner.hWnd));
  std::string text;
  // CF_TEXT is read as bytes; a null handle leaves text empty and fails the check below.
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    // Unlocked before the clipboard is closed; the data belongs to the clipboard, so it is not
    // freed here.
    GlobalUnlock(data);
  }
  CloseClipboard();
  EXPECT_EQ(text, "a\r\nb\xe9\r\nc\r\n");
}

}  // namespace
}  // namespace zefra::win32
