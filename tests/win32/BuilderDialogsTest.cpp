// The builder's dialogs and the open question of the window program, under Wine: what they
// show, what their keys and buttons answer, and what they hand back.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BuilderDialogBoxes.h"
#include "OpenQuestion.h"
#include "ResourceIds.h"
#include "UnderWine.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedFrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

std::wstring ItemText(HWND dialog, int id) {
  wchar_t buffer[512] = {};
  GetWindowTextW(GetDlgItem(dialog, id), buffer, 512);
  return buffer;
}

void Pump(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (dialog && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A key as the keyboard gives it to the focused control, with its character.
void PressKey(HWND dialog, WPARAM key, wchar_t character) {
  HWND focus = GetFocus();
  HWND target = focus && IsChild(dialog, focus) ? focus : dialog;
  PostMessageW(target, WM_KEYDOWN, key, 0);
  if (character) PostMessageW(target, WM_CHAR, character, 0);
  Pump(dialog);
}

// Acts on a modal dialog from inside its loop, found by caption within 5 s; a dialog that
// never comes is not waited for (the modal call then returns what the test sees).
class ModalActor {
 public:
  ModalActor(std::wstring caption, std::function<void(HWND)> act)
      : caption_(std::move(caption)), act_(std::move(act)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, Tick);
  }
  ~ModalActor() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  int acted = 0;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalActor* self = current_;
    if (!self || self->busy_) return;
    HWND dialog = FindWindowW(L"#32770", self->caption_.c_str());
    if (!dialog || !IsWindowEnabled(dialog)) {
      if (++self->ticks_ == 250)
        if (HWND other = GetActiveWindow()) PostMessageW(other, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (dialog == self->last_) return;  // acted on already; waits for the next showing
    self->last_ = dialog;
    self->busy_ = true;
    ++self->acted;
    self->act_(dialog);
    self->busy_ = false;
  }
  static inline ModalActor* current_ = nullptr;
  std::wstring caption_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool busy_ = false;
  HWND last_ = nullptr;
};

void Command(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, id, 0); }
void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
int Selected(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

struct HiddenOwner {
  HWND hWnd = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ~HiddenOwner() { DestroyWindow(hWnd); }
};

class BuilderDialogsTest : public ::testing::Test {
 protected:
  CZefraDoc doc;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  HiddenOwner owner;
  BuilderDialogBoxes dialogs{ui, [this] {
                               // The window in front, as the frame's box owner finds it.
                               HWND popup = GetLastActivePopup(owner.hWnd);
                               return popup && IsWindowEnabled(popup) ? popup : owner.hWnd;
                             }};
};

// The question a run leaves open: a message box's face that answers once, with No for Enter,
// Escape and the close button, and leaves its owner (the disabled main window) as it was.
TEST_F(BuilderDialogsTest, TheOpenQuestionAnswersOnceAndEnterSaysNo) {
  SKIP_WITHOUT_DISPLAY();
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    MsgAnswer answer;
  } cases[] = {
      {"Enter", [](HWND q) { PressKey(q, VK_RETURN, L'\r'); }, MsgAnswer::No},
      {"Escape", [](HWND q) { PressKey(q, VK_ESCAPE, 0); }, MsgAnswer::No},
      {"close button", [](HWND q) { SendMessageW(q, WM_SYSCOMMAND, SC_CLOSE, 0); },
       MsgAnswer::No},
      {"Y, the mnemonic of Yes", [](HWND q) { PressKey(q, 'Y', L'y'); }, MsgAnswer::Yes},
      {"Yes clicked", [](HWND q) { Click(q, IDYES); }, MsgAnswer::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnableWindow(owner.hWnd, FALSE);
    std::vector<MsgAnswer> answers;
    OpenQuestion question;
    ASSERT_TRUE(question.Create(owner.hWnd, L"Abort firmware upgrade, and exit?",
                                L"Abort Upgrade", MsgButtons::YesNo, MsgIcon::Question,
                                [&](MsgAnswer a) { answers.push_back(a); }));
    HWND q = question.Handle();
    wchar_t caption[64] = {};
    GetWindowTextW(q, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Abort Upgrade");
    EXPECT_EQ(ItemText(q, IDC_QUESTION_TEXT), L"Abort firmware upgrade, and exit?");
    EXPECT_TRUE(IsWindowEnabled(q));
    c.act(q);
    Click(q, IDYES);  // a second answer is not given
    EXPECT_EQ(answers, std::vector<MsgAnswer>{c.answer});
    EXPECT_FALSE(IsWindowVisible(q));
    EXPECT_FALSE(IsWindowEnabled(owner.hWnd)) << "the owner stays as the run left it";
  }
  EnableWindow(owner.hWnd, TRUE);
}

TEST_F(BuilderDialogsTest, ModemTypesOpensWithoutAFamilyAndOkWaitsForOne) {
  SKIP_WITHOUT_DISPLAY();
  struct Case {
    int button;
    int family;
  } cases[] = {{IDC_TYPE_TESSIN, 0}, {IDC_TYPE_VELOMA, 1}, {IDC_TYPE_PCCARD, 3},
               {IDC_TYPE_CALVENT, 2}, {IDC_TYPE_PRAMOND, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    bool noneChecked = false, okDisabled = false;
    ModalActor actor(L"Modem Types", [&](HWND d) {
      noneChecked = true;
      for (const Case& each : cases)
        noneChecked = noneChecked && IsDlgButtonChecked(d, each.button) == BST_UNCHECKED;
      okDisabled = !IsWindowEnabled(GetDlgItem(d, IDOK));
      Click(d, c.button);
      Command(d, IDOK);
    });
    int family = -1;
    EXPECT_EQ(dialogs.ChooseModemFamily(family), DialogResult::Ok);
    EXPECT_EQ(actor.acted, 1);
    EXPECT_TRUE(noneChecked);
    EXPECT_TRUE(okDisabled);
    EXPECT_EQ(family, c.family);
  }
  ModalActor cancel(L"Modem Types", [](HWND d) {
    Click(d, IDC_TYPE_CALVENT);
    Command(d, IDCANCEL);
  });
  int family = 7;
  EXPECT_EQ(dialogs.ChooseModemFamily(family), DialogResult::Cancel);
  EXPECT_EQ(family, 7);
}

// A text longer than its limit (from a file) is refused at OK with the framework's message,
// the dialog stays with that field selected; once within the limit every field comes back,
// multi-line texts with their CR LF and a Latin-1 text as the bytes it was.
TEST_F(BuilderDialogsTest, OptionsRefuseATextOverItsLimitAndGiveEveryFieldBack) {
  SKIP_WITHOUT_DISPLAY();
  OptionsTexts texts;
  texts.m_strBrandName = std::string(81, 'K');
  texts.m_strProductName = "V\xe9loma";
  texts.m_strUpgradeMessage = "Line one\r\nLine two";
  texts.m_strAtCommand3 = "ati9";
  texts.m_bUpgradeAllRackModems = 1;
  DWORD selStart = 1, selEnd = 0;
  int showings = 0;
  ModalActor actor(L"Options ", [&](HWND d) {
    ++showings;
    EXPECT_EQ(ItemText(d, IDC_OPT_PRODUCT), L"V\u00e9loma");
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_OPT_ALL_RACK), BST_CHECKED);
    SendMessageW(d, WM_COMMAND, IDOK, 0);  // refused: the box, and the dialog stays
    SendDlgItemMessageW(d, IDC_OPT_BRAND, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                        reinterpret_cast<LPARAM>(&selEnd));
    SetDlgItemTextW(d, IDC_OPT_BRAND, L"Korvo");
    SetDlgItemTextW(d, IDC_OPT_RESPONSE1, L"OK\r\nREADY");
    Command(d, IDOK);
  });
  ASSERT_EQ(dialogs.EditOptions(texts), DialogResult::Ok);
  EXPECT_EQ(showings, 1);
  ASSERT_EQ(ui.BoxTexts(), std::vector<std::string>{"Please enter no more than 80 characters."});
  // The refused field is selected whole. Its focus is not checked: a dialog that is not the
  // foreground window, as under a test's X server, does not take it.
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 81u);
  EXPECT_EQ(texts.m_strBrandName, "Korvo");
  EXPECT_EQ(texts.m_strProductName, "V\xe9loma");
  EXPECT_EQ(texts.m_strUpgradeMessage, "Line one\r\nLine two");
  EXPECT_EQ(texts.m_strResponse1, "OK\r\nREADY");
  EXPECT_EQ(texts.m_strAtCommand3, "ati9");
  EXPECT_EQ(texts.m_bUpgradeAllRackModems, 1);
}

// Tessin's dialog: both lists as given, their preselections, Options from its button, and the
// picked entries handed back as the bytes they came as.
TEST_F(BuilderDialogsTest, UpgradeFilesWithTheLoaderHandBackThePicks) {
  SKIP_WITHOUT_DISPLAY();
  UpgradeFilesRequest request;
  request.withLoader = true;
  request.loader = {{"fw.s37", "load\xe9r.s37"}, 1};
  request.firmware = {{"fw.s37", "load\xe9r.s37"}, -1};
  request.userAtCommand = "at&f";
  int optionsShown = 0;
  request.onOptions = [&] {
    ++optionsShown;
    return true;
  };
  int loaderShown = -2, firmwareShown = -2;
  std::wstring atShown;
  ModalActor actor(L"Select Upgrade Files", [&](HWND d) {
    loaderShown = Selected(d, IDC_LOADER_LIST);
    firmwareShown = Selected(d, IDC_FIRMWARE_LIST);
    atShown = ItemText(d, IDC_AT_COMMAND);
    Click(d, IDC_OPTIONS_BUTTON);
    SendDlgItemMessageW(d, IDC_FIRMWARE_LIST, CB_SETCURSEL, 0, 0);
    SetDlgItemTextW(d, IDC_AT_COMMAND, L"ati0");
    Command(d, IDOK);
  });
  ASSERT_EQ(dialogs.ChooseUpgradeFiles(request), DialogResult::Ok);
  EXPECT_EQ(loaderShown, 1);
  EXPECT_EQ(firmwareShown, -1) << "a list shows no selection that is not the stored value";
  EXPECT_EQ(atShown, L"at&f");
  EXPECT_EQ(optionsShown, 1);
  EXPECT_EQ(request.chosenLoader, "load\xe9r.s37");
  EXPECT_EQ(request.chosenFirmware, "fw.s37");
  EXPECT_EQ(request.chosenAtCommand, "ati0");
}

// The firmware-only dialog switches to every file and back, keeping the pick where the other
// list holds it; nothing picked gives an empty name.
TEST_F(BuilderDialogsTest, FirmwareFileSwitchesListsKeepingThePick) {
  SKIP_WITHOUT_DISPLAY();
  UpgradeFilesRequest request;
  request.firmware = {{"a.s37", "fw.s37"}, 1};
  request.offersAllFiles = true;
  request.allFirmware = {{"a.s37", "fw.s37", "fw.zsp", "readme.txt"}, 1};
  std::vector<int> selections;
  bool loaderHidden = false, checkShown = false;
  ModalActor actor(L"Select Upgrade Files", [&](HWND d) {
    loaderHidden = GetDlgItem(d, IDC_LOADER_LIST) == nullptr;
    checkShown = IsWindowVisible(GetDlgItem(d, IDC_SHOW_ALL_FILES)) != FALSE;
    Click(d, IDC_SHOW_ALL_FILES);
    selections.push_back(Selected(d, IDC_FIRMWARE_LIST));  // fw.s37 in every file: 1
    SendDlgItemMessageW(d, IDC_FIRMWARE_LIST, CB_SETCURSEL, 3, 0);
    Click(d, IDC_SHOW_ALL_FILES);
    selections.push_back(Selected(d, IDC_FIRMWARE_LIST));  // readme.txt is no S-record file
    Command(d, IDOK);
  });
  ASSERT_EQ(dialogs.ChooseUpgradeFiles(request), DialogResult::Ok);
  EXPECT_TRUE(loaderHidden);
  EXPECT_TRUE(checkShown);
  EXPECT_EQ(selections, (std::vector<int>{1, -1}));
  EXPECT_EQ(request.chosenFirmware, "");
  EXPECT_FALSE(request.showAllFiles);
}

}  // namespace
}  // namespace zefra::win32
