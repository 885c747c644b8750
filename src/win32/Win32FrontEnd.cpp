/*
 * Implements the engine's FrontEnd with Win32. Message boxes are owned by the frontmost enabled
 * popup, log and status calls go to ResultsView, and the modeless question, progress window and
 * probing notice live in unique_ptrs whose reset destroys them. The message pump passes each
 * message first to those windows' dialog keys and the frame's accelerators. WaitForEvents blocks
 * until the port handle is signalled, input arrives or the timeout passes, then pumps. Windows
 * created before SetFrame get a null owner.
 */
#include "Win32FrontEnd.h"

#include "ConfigureDialogs.h"
#include "FileDialogs.h"
#include "OpenQuestion.h"
#include "ProbingNotice.h"
#include "ProgressWindow.h"
#include "ResultsView.h"
#include "WinText.h"
#include "core/Platform.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {

UINT MessageBoxStyle(MsgButtons buttons, MsgIcon icon, bool defaultNo) {
  // Buttons map one to one; for example YesNo, Question and defaultNo give MB_YESNO |
  // MB_ICONQUESTION | MB_DEFBUTTON2.
  UINT style = 0;
  switch (buttons) {
    case MsgButtons::Ok: style = MB_OK; break;
    case MsgButtons::YesNo: style = MB_YESNO; break;
    case MsgButtons::OkCancel: style = MB_OKCANCEL; break;
  }
  switch (icon) {
    case MsgIcon::None: break;
    case MsgIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case MsgIcon::Question: style |= MB_ICONQUESTION; break;
    case MsgIcon::Information: style |= MB_ICONINFORMATION; break;
    case MsgIcon::Stop: style |= MB_ICONSTOP; break;
  }
  // An Ok box has no second button, so defaultNo does nothing there.
  if (defaultNo && buttons != MsgButtons::Ok) style |= MB_DEFBUTTON2;
  return style;
}

MsgAnswer AnswerOf(int buttonId) {
  switch (buttonId) {
    case IDYES: return MsgAnswer::Yes;
    case IDNO: return MsgAnswer::No;
    case IDOK: return MsgAnswer::Ok;
    default: return MsgAnswer::Cancel;  // Cancel, and a box that could not be shown
  }
}

Win32FrontEnd::Win32FrontEnd(CZefraDoc& doc, ResultsView& view) : m_doc(doc), m_view(view) {}

Win32FrontEnd::~Win32FrontEnd() = default;

void Win32FrontEnd::SetFrame(HWND frame, HACCEL accelerators) {
  m_hFrame = frame;
  m_hAccel = accelerators;
}

HWND Win32FrontEnd::BoxOwner() const {
  if (!m_hFrame) return nullptr;
  // A box owned by a disabled window would enable it when it goes.
  const HWND popup = GetLastActivePopup(m_hFrame);
  // GetLastActivePopup returns the frame itself when there is no popup, hence the inequality test.
  if (popup && popup != m_hFrame && IsWindowEnabled(popup) && IsWindowVisible(popup))
    return popup;
  return m_hFrame;
}

bool Win32FrontEnd::PreTranslate(MSG& msg) {
  // Each modeless window takes its own Tab, Enter and Escape first, in the order question,
  // progress, probing.
  if (m_pQuestion && m_pQuestion->Handle() && IsDialogMessageW(m_pQuestion->Handle(), &msg))
    return true;
  if (m_pProgress && m_pProgress->Handle() && IsDialogMessageW(m_pProgress->Handle(), &msg))
    return true;
  if (m_pProbing && m_pProbing->Handle() && IsDialogMessageW(m_pProbing->Handle(), &msg))
    return true;
  // Accelerators run only while the frame is enabled (a modal box disables it) and only for
  // messages aimed at the frame or one of its children.
  if (m_hAccel && m_hFrame && IsWindowEnabled(m_hFrame) &&
      (msg.hwnd == m_hFrame || IsChild(m_hFrame, msg.hwnd)) &&
      TranslateAcceleratorW(m_hFrame, m_hAccel, &msg))
    return true;
  return false;
}

MsgAnswer Win32FrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                    MsgButtons buttons, MsgIcon icon) {
  const std::wstring wtext = ShownText(text);
  const std::wstring wcaption = ShownText(caption);
  // Blocks until answered; the default button is always the first here.
  const int answer = ::MessageBoxW(BoxOwner(), wtext.c_str(), wcaption.c_str(),
                                 MessageBoxStyle(buttons, icon, false));
  return AnswerOf(answer);
}

void Win32FrontEnd::AskWithoutWaiting(const std::string& text, const std::string& caption,
                                      MsgButtons buttons, MsgIcon icon,
                                      std::function<void(MsgAnswer)> answered) {
  // Only one question is open at a time: a new one replaces any earlier one.
  WithdrawQuestion();
  auto question = std::make_unique<OpenQuestion>();
  // Owned by the frame, not by the progress window, which may go while it is open.
  auto whenAnswered = [this, answered](MsgAnswer answer) {
    // m_pQuestion is emptied before the caller's handler runs, so the handler sees no open
    // question.
    m_pQuestion.reset();
    answered(answer);
  };
  if (!question->Create(m_hFrame, ShownText(text), ShownText(caption), buttons, icon,
                        whenAnswered)) {
    // No window for it: asked the blocking way rather than not at all.
    answered(MessageBox(text, caption, buttons, icon));
    return;
  }
  m_pQuestion = std::move(question);
}

void Win32FrontEnd::WithdrawQuestion() { m_pQuestion.reset(); }

void Win32FrontEnd::AppendLogLine(const std::string& line) { m_view.AppendLogLine(line); }
void Win32FrontEnd::ShowStatusText(const std::string& text) { m_view.ShowStatusText(text); }
void Win32FrontEnd::UpdateStatusLine() { m_view.UpdateStatusLine(); }

void Win32FrontEnd::PumpWaitingMessages() {
  MSG msg;
  // Takes every waiting message without blocking, then returns.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The main loop ends the program, once the operation has unwound.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32FrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  platform::HoldFineTimer();
  if (timeoutMs > 0) {
    // The number is taken as a Win32 handle; -1 means no handle, and only input ends the wait.
    HANDLE port = fd != -1 ? LongToHandle(fd) : nullptr;
    // Kept below INFINITE so a bounded wait never becomes an endless one: a timeout of 0xFFFFFFFF
    // waits 0xFFFFFFFE ms. A timeout of 0 skips the wait and only pumps.
    const DWORD wait = timeoutMs >= INFINITE ? INFINITE - 1 : timeoutMs;
    // MWMO_INPUTAVAILABLE also returns when input is already queued but was seen before the call.
    MsgWaitForMultipleObjectsEx(port ? 1 : 0, port ? &port : nullptr, wait, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  PumpWaitingMessages();
}

bool Win32FrontEnd::ProgressCreate(const std::string& caption) {
  // Any earlier window is destroyed first. The close handler is set before Create, and on failure
  // m_pProgress stays empty.
  m_pProgress.reset();
  auto window = std::make_unique<ProgressWindow>();
  window->SetCloseRequestHandler(m_onProgressClose);
  if (!window->Create(m_hFrame, ShownText(caption))) return false;
  m_pProgress = std::move(window);
  return true;
}

void Win32FrontEnd::ProgressSetStatus(const std::string& text) {
  // Each progress setter does nothing while no window exists.
  if (m_pProgress) m_pProgress->SetStatusText(ShownText(text));
}

void Win32FrontEnd::ProgressSetRange(int lower, int upper) {
  if (m_pProgress) m_pProgress->SetRange(lower, upper);
}

void Win32FrontEnd::ProgressSetPosition(int pos) {
  if (m_pProgress) m_pProgress->SetPosition(pos);
}

void Win32FrontEnd::ProgressSetPercentText(const std::string& text) {
  if (m_pProgress) m_pProgress->SetPercentText(ShownText(text));
}

void Win32FrontEnd::ProgressSetWaitText(const std::string& text) {
  if (m_pProgress) m_pProgress->SetWaitText(ShownText(text));
}

void Win32FrontEnd::ProgressDestroy() { m_pProgress.reset(); }

bool Win32FrontEnd::ProbingNoticeCreate() {
  m_pProbing.reset();
  // Cleared for the new notice, so an earlier cancel does not carry over.
  m_bProbingCancelled = false;
  auto window = std::make_unique<ProbingNotice>();
  if (!window->Create(m_hFrame)) return false;
  m_pProbing = std::move(window);
  // Shown before the first port is tried.
  PumpWaitingMessages();
  return true;
}

void Win32FrontEnd::ProbingNoticeDestroy() {
  // The cancel state outlives the notice, and ProbingCancelled reports it afterwards.
  if (m_pProbing) m_bProbingCancelled = m_pProbing->Cancelled();
  m_pProbing.reset();
}

bool Win32FrontEnd::ProbingCancelled() {
  return m_pProbing ? m_pProbing->Cancelled() : m_bProbingCancelled;
}

bool Win32FrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                                const std::vector<std::string>& labels, std::string& chosen,
                                int& chosenIndex) {
  return ChooseModemDialog(BoxOwner(), m_doc, *this, caption, prompt, labels, chosen,
                           chosenIndex);
}

void Win32FrontEnd::SetWaitCursor(bool wait) {
  // Counted, so nested waits keep the wait cursor until every one has ended; an extra false never
  // takes the count below 0.
  if (wait)
    ++m_nWaitCursors;
  else if (m_nWaitCursors > 0)
    --m_nWaitCursors;
  SetCursor(LoadCursorW(nullptr, m_nWaitCursors > 0 ? IDC_WAIT : IDC_ARROW));
}

FileDialogResult Win32FrontEnd::ChooseFile(const FileDialogRequest& request, std::string& path) {
  return ShowFileDialog(BoxOwner(), request, path);
}

}  // namespace zefra::win32
