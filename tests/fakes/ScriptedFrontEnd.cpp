/*
 * Records boxes, log lines, progress and dialog calls in public fields, and answers from queues
 * the test fills. Waits advance the shared FakeClock instead of sleeping, so time only moves when
 * the engine waits. A question asked without waiting is either answered at once through MessageBox
 * or left in openQuestion until the test answers it or the engine withdraws it. Each log line goes
 * to the document's log storage and then pumps, so onPump runs once per line.
 */
#include "ScriptedFrontEnd.h"

#include <algorithm>

#include "log/ResultsLog.h"

namespace zefra::test {

MsgAnswer ScriptedFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                       MsgButtons buttons, MsgIcon icon) {
  boxes.push_back({text, caption, buttons, icon});
  // With an empty script, YesNo boxes get Yes and all others Ok. A scripted answer is used
  // whatever the buttons.
  MsgAnswer a = buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  if (!answers.empty()) {
    a = answers.front();
    answers.pop_front();
  }
  return a;
}

void ScriptedFrontEnd::AskWithoutWaiting(const std::string& text, const std::string& caption,
                                         MsgButtons buttons, MsgIcon icon,
                                         std::function<void(MsgAnswer)> answered) {
  if (!leaveQuestionsOpen) {
    answered(MessageBox(text, caption, buttons, icon));
    return;
  }
  // An open question is recorded as a box but takes no scripted answer. A second one replaces the
  // first callback.
  boxes.push_back({text, caption, buttons, icon});
  openQuestion = std::move(answered);
}

void ScriptedFrontEnd::WithdrawQuestion() {
  if (!openQuestion) return;
  // Counted only when a question was open.
  openQuestion = nullptr;
  ++questionsWithdrawn;
}

void ScriptedFrontEnd::AnswerOpenQuestion(MsgAnswer answer) {
  // The callback is taken out and cleared before it runs, so it may ask a new question that then
  // stays open.
  auto answered = std::move(openQuestion);
  openQuestion = nullptr;
  if (answered) answered(answer);
}

void ScriptedFrontEnd::AppendLogLine(const std::string& line) {
  AppendToLogStorage(doc_, line);
  logLines.push_back(line);
  PumpWaitingMessages();
}

void ScriptedFrontEnd::PumpWaitingMessages() {
  ++pumps;
  if (onPump) onPump();
}

void ScriptedFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  ++waitCalls;
  lastWaitFd = fd;
  lastWaitTimeout = timeoutMs;
  if (skipIdleTime) {
    // StepFor picks the jump: the clock's next wake-source event or the time-out.
    clock_.Advance(clock_.StepFor(timeoutMs));
    return;
  }
  // One virtual millisecond a turn: a waiting loop always makes progress, and bytes a fake
  // port delivers at a given time are seen at that time.
  if (timeoutMs > 0) clock_.Advance(1);
  else clock_.Advance(0);
}

bool ScriptedFrontEnd::ProgressCreate(const std::string& caption) {
  // A failed create leaves progressOpen false, so the progress setters below ignore later calls.
  if (progressCreateFails) return false;
  progressOpen = true;
  progressCaption = caption;
  return true;
}

void ScriptedFrontEnd::ProgressSetStatus(const std::string& text) {
  if (!progressOpen) return;
  progressStatus = text;
  progressStatuses.push_back(text);
}

void ScriptedFrontEnd::ProgressSetRange(int lower, int upper) {
  if (!progressOpen) return;
  progressLower = lower;
  progressUpper = upper;
}

void ScriptedFrontEnd::ProgressSetPosition(int pos) {
  if (progressOpen) progressPos = pos;
}

void ScriptedFrontEnd::ProgressSetPercentText(const std::string& text) {
  if (!progressOpen) return;
  progressPercent = text;
  progressPercentTexts.push_back(text);
}

bool ScriptedFrontEnd::ProbingNoticeCreate() {
  ++probingNotices;
  probingNoticeOpen = true;
  return true;
}

bool ScriptedFrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                                   const std::vector<std::string>& labels, std::string& chosen,
                                   int& chosenIndex) {
  chooseCaption = caption;
  choosePrompt = prompt;
  modemChoices = labels;
  choosePreselected = chosenIndex;
  if (chooseModemCancels) return false;
  // An index outside the labels leaves chosen and chosenIndex as the caller passed them. The
  // result then depends on the preselected entry alone.
  if (chooseModemIndex >= 0 && chooseModemIndex < static_cast<int>(labels.size())) {
    chosenIndex = chooseModemIndex;
    chosen = labels[chooseModemIndex];
  }
  // OK stays disabled while nothing is selected: the person can only cancel.
  return chosenIndex >= 0;
}

FileDialogResult ScriptedFrontEnd::ChooseFile(const FileDialogRequest& request, std::string& path) {
  fileDialogs.push_back(request);
  if (fileChoices.empty()) return FileDialogResult::Cancelled;
  FileChoice c = fileChoices.front();
  fileChoices.pop_front();
  // path is written only for Chosen; other results leave it unchanged.
  if (c.result == FileDialogResult::Chosen) path = c.path;
  return c.result;
}

std::vector<std::string> ScriptedFrontEnd::BoxTexts() const {
  std::vector<std::string> out;
  for (const auto& b : boxes) out.push_back(b.text);
  return out;
}

bool ScriptedFrontEnd::Logged(const std::string& line) const {
  return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

}  // namespace zefra::test
