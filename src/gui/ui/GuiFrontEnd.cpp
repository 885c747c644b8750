/*
 * Implements the engine's front end on Qt widgets, the main frame and the log view. Log and status
 * calls go to the view. Waits run a local event loop and are counted in a file-wide depth. The
 * progress window and probing notice are owned here and replaced on each create. Open questions,
 * the modem choice and file dialogs go to the shared dialog helpers.
 */
#include "ui/GuiFrontEnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "log/ZefraView.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/NameText.h"
#include "ui/SystemConfigDlg.h"
#include "ui/UpgradeProgressWnd.h"

namespace zefra::gui {
namespace {

// Nesting depth of WaitForEvents calls across all instances; IsWaiting reads it.
int g_nWaitDepth = 0;

QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

GuiFrontEnd::GuiFrontEnd(QWidget& frame, CZefraView& view) : m_frame(frame), m_view(view) {}

GuiFrontEnd::~GuiFrontEnd() {
  // A question still open is deleted first, and each wait cursor this front end set is then
  // restored, so none outlives it.
  WithdrawQuestion();
  while (m_nWaitCursors-- > 0) QApplication::restoreOverrideCursor();
}

MsgAnswer GuiFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                  MsgButtons buttons, MsgIcon icon) {
  return ShowMessageBox(&m_frame, text, caption, buttons, icon);
}

void GuiFrontEnd::AskWithoutWaiting(const std::string& text, const std::string& caption,
                                    MsgButtons buttons, MsgIcon icon,
                                    std::function<void(MsgAnswer)> answered) {
  // Only one open question at a time: a new one removes the previous box without calling its
  // answer.
  WithdrawQuestion();
  m_pQuestion = AskOpenQuestion(&m_frame, text, caption, buttons, icon, std::move(answered));
}

void GuiFrontEnd::WithdrawQuestion() {
  // Deleted without an answer: its finished signal goes with it.
  delete m_pQuestion.data();
  m_pQuestion = nullptr;
}

void GuiFrontEnd::AppendLogLine(const std::string& line) { m_view.AppendLogLine(line); }
void GuiFrontEnd::ShowStatusText(const std::string& text) { m_view.ShowStatusText(text); }
void GuiFrontEnd::UpdateStatusLine() { m_view.UpdateStatusLine(); }
void GuiFrontEnd::PumpWaitingMessages() { CZefraView::PumpWaitingMessages(); }

void GuiFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  // A zero timeout only dispatches what is already waiting and never blocks.
  if (timeoutMs == 0) {
    CZefraView::PumpWaitingMessages();
    return;
  }
  // Counted before the loop, so handlers that run during the wait see IsWaiting() as true.
  ++g_nWaitDepth;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  // QTimer takes an int, so timeouts beyond INT_MAX milliseconds are clamped.
  timer.start(static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
  std::unique_ptr<QSocketNotifier> notifier;
  // The notifier exists only for the duration of this call. With fd below zero, only the timer or
  // other events end the wait.
  if (fd >= 0) notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // One pass: it blocks until some event arrives, dispatches it and returns, so any unrelated
  // event can end the wait before the timeout.
  loop.processEvents(QEventLoop::WaitForMoreEvents);
  --g_nWaitDepth;
}

void GuiFrontEnd::WaitForEventsMicro(int fd, uint64_t timeoutUs) {
  // Qt's timers count whole milliseconds: those pass with events dispatched, the rest (under
  // a millisecond) is slept.
  if (timeoutUs >= 1000u)
    WaitForEvents(fd, static_cast<uint32_t>(std::min<uint64_t>(timeoutUs / 1000u, INT_MAX)));
  else
    std::this_thread::sleep_for(std::chrono::microseconds(timeoutUs));
}

// 2500 µs waits 2 ms with events dispatched. 700 µs is slept with no events dispatched.
bool GuiFrontEnd::IsWaiting() { return g_nWaitDepth > 0; }

bool GuiFrontEnd::ProgressCreate(const std::string& caption) {
  // The previous progress window is destroyed before the new one is built.
  m_pProgress.reset();
  auto window = std::make_unique<CUpgradeProgressWnd>(Latin1(caption));
  // The close handler is set before Create so the window has it from its first showing.
  window->SetCloseRequestHandler(m_onProgressClose);
  // On failure m_pProgress stays empty, and the setters below then do nothing.
  if (!window->Create(&m_frame)) return false;
  m_pProgress = std::move(window);
  return true;
}

void GuiFrontEnd::ProgressSetStatus(const std::string& text) {
  if (m_pProgress) m_pProgress->SetStatusText(FromNameBytes(text));
}

void GuiFrontEnd::ProgressSetRange(int lower, int upper) {
  if (m_pProgress) m_pProgress->SetRange(lower, upper);
}

void GuiFrontEnd::ProgressSetPosition(int pos) {
  if (m_pProgress) m_pProgress->SetPosition(pos);
}

void GuiFrontEnd::ProgressSetPercentText(const std::string& text) {
  if (m_pProgress) m_pProgress->SetPercentText(Latin1(text));
}

void GuiFrontEnd::ProgressSetWaitText(const std::string& text) {
  if (m_pProgress) m_pProgress->SetWaitText(Latin1(text));
}

void GuiFrontEnd::ProgressDestroy() { m_pProgress.reset(); }

bool GuiFrontEnd::ProbingNoticeCreate() {
  m_pProbing.reset();
  m_bProbingCancelled = false;
  auto window = std::make_unique<CSystemConfigDlg>();
  if (!window->Create(&m_frame)) return false;
  m_pProbing = std::move(window);
  // Shown before the first port is tried.
  CZefraView::PumpWaitingMessages();
  return true;
}

void GuiFrontEnd::ProbingNoticeDestroy() {
  // The notice's cancel state is kept so ProbingCancelled still answers after the window is gone.
  if (m_pProbing) m_bProbingCancelled = m_pProbing->Cancelled();
  m_pProbing.reset();
}

bool GuiFrontEnd::ProbingCancelled() {
  return m_pProbing ? m_pProbing->Cancelled() : m_bProbingCancelled;
}

bool GuiFrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                              const std::vector<std::string>& labels, std::string& chosen,
                              int& chosenIndex) {
  if (m_chooser) return m_chooser(caption, prompt, labels, chosen, chosenIndex);
  QStringList items;
  for (const auto& l : labels) items << Latin1(l);
  bool ok = false;
  // An index outside the list preselects the first entry.
  const int current = chosenIndex >= 0 && chosenIndex < items.size() ? chosenIndex : 0;
  const QString item = QInputDialog::getItem(&m_frame, Latin1(caption), Latin1(prompt), items,
                                             current, false, &ok);
  if (!ok) return false;
  // indexOf finds the first match, so duplicate labels report the first one's index.
  chosenIndex = static_cast<int>(items.indexOf(item));
  chosen = item.toLatin1().toStdString();
  return true;
}

FileDialogResult GuiFrontEnd::ChooseFile(const FileDialogRequest& request, std::string& path) {
  return ShowFileDialog(DialogParent(&m_frame), request, path);
}

// Each true pushes one override cursor and is counted. A false with none pushed does nothing, so
// unbalanced calls cannot pop cursors set elsewhere.
void GuiFrontEnd::SetWaitCursor(bool wait) {
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_nWaitCursors;
  } else if (m_nWaitCursors > 0) {
    QApplication::restoreOverrideCursor();
    --m_nWaitCursors;
  }
}

}  // namespace zefra::gui
