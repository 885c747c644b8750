/*
 * Shows a modeless question dialog and hands one answer to a handler. Create builds the dialog
 * with this object as its init parameter, which DialogProc stores in DWLP_USER and reads back on
 * each later message. Create then sets the caption, text and icon, and relabels or hides the
 * buttons. Clicks, Escape and the close button go through DialogProc into Answer, which hides the
 * window and hands the answer over at most once. WM_NCDESTROY clears the handle, so the destructor
 * never destroys a window that is already gone.
 */
#include "OpenQuestion.h"

#include "DialogSupport.h"
#include "ResourceIds.h"

namespace zefra::win32 {
namespace {

// Maps the icon choice to a stock system icon; None gives nullptr, and Create then sets no icon.
LPCWSTR SystemIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Exclamation: return IDI_EXCLAMATION;
    case MsgIcon::Question: return IDI_QUESTION;
    case MsgIcon::Information: return IDI_INFORMATION;
    case MsgIcon::Stop: return IDI_HAND;
    case MsgIcon::None: break;
  }
  return nullptr;
}

}  // namespace

OpenQuestion::~OpenQuestion() {
  if (m_hWnd) DestroyWindow(m_hWnd);
}

bool OpenQuestion::Create(HWND owner, const std::wstring& text, const std::wstring& caption,
                          MsgButtons buttons, MsgIcon icon, AnswerHandler answered) {
  // A second Create while the window exists is refused, and the first call's buttons and handler
  // stay.
  if (m_hWnd) return false;
  m_buttons = buttons;
  m_onAnswer = std::move(answered);
  // Passing this as the init parameter lets DialogProc find the object from WM_INITDIALOG on.
  m_hWnd = CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(IDD_OPEN_QUESTION), owner,
                              DialogProc, reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) return false;
  SetWindowTextW(m_hWnd, caption.c_str());
  SetDlgItemTextW(m_hWnd, IDC_QUESTION_TEXT, text.c_str());
  if (LPCWSTR id = SystemIcon(icon))
    SendDlgItemMessageW(m_hWnd, IDC_QUESTION_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconW(nullptr, id)), 0);
  // The template has IDYES and IDNO. With Ok, IDNO is the only visible button, so its click takes
  // the refusal path, which for Ok answers MsgAnswer::Ok.
  switch (buttons) {
    case MsgButtons::YesNo: break;  // the template's
    case MsgButtons::OkCancel:
      SetDlgItemTextW(m_hWnd, IDYES, L"OK");
      SetDlgItemTextW(m_hWnd, IDNO, L"Cancel");
      break;
    case MsgButtons::Ok:
      ShowWindow(GetDlgItem(m_hWnd, IDYES), SW_HIDE);
      SetDlgItemTextW(m_hWnd, IDNO, L"OK");
      break;
  }
  ShowWindow(m_hWnd, SW_SHOW);
  SetForegroundWindow(m_hWnd);
  // Focus starts on the refusing button rather than on Yes or OK.
  SetFocus(GetDlgItem(m_hWnd, IDNO));
  return true;
}

void OpenQuestion::Answer(MsgAnswer answer) {
  // Once answered, the handler is empty, so later clicks or closes do nothing.
  if (!m_onAnswer) return;
  ShowWindow(m_hWnd, SW_HIDE);
  // The handler may destroy this object: nothing of it is touched after the call.
  AnswerHandler answered = std::move(m_onAnswer);
  // A moved-from std::function is left in an unspecified state, so it is cleared explicitly to
  // make the check above hold.
  m_onAnswer = nullptr;
  answered(answer);
}

INT_PTR CALLBACK OpenQuestion::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    return FALSE;  // the focus is set by Create
  }
  auto* self = reinterpret_cast<OpenQuestion*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no pointer and get the default handling.
  if (!self) return FALSE;
  // YesNo refuses with No, OkCancel with Cancel, and Ok with Ok.
  const MsgAnswer refusal = self->m_buttons == MsgButtons::YesNo ? MsgAnswer::No
                            : self->m_buttons == MsgButtons::OkCancel ? MsgAnswer::Cancel
                                                                        : MsgAnswer::Ok;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          // For OkCancel and Ok, this button reads "OK", so it answers Ok.
          self->Answer(self->m_buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok);
          return TRUE;
        case IDNO:
        case IDCANCEL: self->Answer(refusal); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: self->Answer(refusal); return TRUE;
    case WM_NCDESTROY:
      // The handle is cleared so the destructor skips DestroyWindow once the window has gone, for
      // example with its owner.
      self->m_hWnd = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace zefra::win32
