#include "ConsoleFrontEnd.h"

#include <unistd.h>

#include <climits>
#include <iostream>

#include "ConsoleWait.h"
#include "Latin1.h"
#include "ModemChoiceRule.h"
#include "log/ResultsLog.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err)
    : doc_(doc), out_(out), err_(err), drawProgress_(isatty(STDERR_FILENO) != 0) {}

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc) : ConsoleFrontEnd(doc, std::cout, std::cerr) {}

ConsoleFrontEnd::~ConsoleFrontEnd() = default;

void ConsoleFrontEnd::CatchInterrupts(std::function<void()> onInterrupt) {
  onInterrupt_ = std::move(onInterrupt);
  if (!interrupt_) interrupt_ = std::make_unique<InterruptSignal>();
}

bool ConsoleFrontEnd::Asking() const { return askOnTerminal && isatty(STDIN_FILENO); }

void ConsoleFrontEnd::ClearProgressLine() {
  if (progressShown_ && drawProgress_) std::cerr << "\r\033[K";
}

MsgAnswer ConsoleFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                      MsgButtons buttons, MsgIcon) {
  if (omit && omit(text, caption)) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : yesNoAnswer;
  ClearProgressLine();
  // A box's trailing line ends would show as empty lines.
  std::string body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  const std::string shown = TerminalText((caption.empty() ? "Zefra" : caption) + ": " + body);
  const bool okCancel = buttons == MsgButtons::OkCancel;
  auto asButtons = [okCancel](MsgAnswer a) {
    if (!okCancel) return a;
    return a == MsgAnswer::Yes || a == MsgAnswer::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
  };
  MsgAnswer answer = MsgAnswer::Ok;
  if (buttons == MsgButtons::Ok) {
    err_ << shown << std::endl;
  } else if (auto preset = presetAnswer ? presetAnswer(text, caption) : std::nullopt) {
    err_ << shown << std::endl;
    answer = asButtons(*preset);
  } else if (Asking()) {
    answer = AskOnTerminal(shown, buttons);
  } else {
    err_ << shown << std::endl;
    answer = asButtons(yesNoAnswer);
  }
  if (progressShown_) DrawProgress();
  if (buttons != MsgButtons::Ok && answered) answered(text, caption, answer);
  return answer;
}

MsgAnswer ConsoleFrontEnd::AskOnTerminal(const std::string& shown, MsgButtons buttons) {
  const bool okCancel = buttons == MsgButtons::OkCancel;
  for (;;) {
    err_ << shown << (okCancel ? " [ok/cancel] " : " [y/n] ") << std::flush;
    std::string answer;
    if (!ReadAnswer(answer)) {
      // End of input, or Ctrl-C in the middle of the question: not a Yes, unless the question
      // is the one a Ctrl-C raised. The terminal stays usable for the next question.
      err_ << std::endl;
      if (interrupt_ && interrupt_->Take()) {
        interrupted_ = true;
        if (inInterrupt_) return okCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
      }
      return okCancel ? MsgAnswer::Cancel : MsgAnswer::No;
    }
    if (okCancel) {
      if (answer == "ok" || answer == "OK" || answer == "o") return MsgAnswer::Ok;
      if (answer == "cancel" || answer == "c") return MsgAnswer::Cancel;
    } else {
      if (answer == "y" || answer == "Y" || answer == "yes") return MsgAnswer::Yes;
      if (answer == "n" || answer == "N" || answer == "no") return MsgAnswer::No;
    }
  }
}

bool ConsoleFrontEnd::ReadAnswer(std::string& answer) {
  answer.clear();
  const int interrupt = interrupt_ ? interrupt_->Descriptor() : -1;
  for (;;) {
    char c = 0;
    if (ReadInputByte(interrupt, c) != 1) return false;
    if (c == '\n') return true;
    answer += c;
  }
}

void ConsoleFrontEnd::AppendLogLine(const std::string& line) {
  AppendToLogStorage(doc_, line);
  ClearProgressLine();
  out_ << TerminalText(line) << std::endl;
  if (progressShown_) DrawProgress();
  PumpWaitingMessages();
}

void ConsoleFrontEnd::AppendPortNotice(const std::string& line) {
  AppendToLogStorage(doc_, line);
  ClearProgressLine();
  err_ << "zefra-cli: " << line << std::endl;
  if (progressShown_) DrawProgress();
  PumpWaitingMessages();
}

void ConsoleFrontEnd::PumpWaitingMessages() {
  if (inInterrupt_ || !interrupt_ || !interrupt_->Take()) return;
  interrupted_ = true;
  if (onInterrupt_) {
    inInterrupt_ = true;
    onInterrupt_();
    inInterrupt_ = false;
  }
}

void ConsoleFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  WaitForEventsMicro(fd, uint64_t{timeoutMs} * 1000u);
}

void ConsoleFrontEnd::WaitForEventsMicro(int fd, uint64_t timeoutUs) {
  WaitForInterruptOrPort(interrupt_ ? interrupt_->Descriptor() : -1, fd, timeoutUs);
}

void ConsoleFrontEnd::DrawProgress() {
  if (drawProgress_) std::cerr << "\r\033[K" << TerminalText(progress_.Render()) << std::flush;
}

bool ConsoleFrontEnd::ProgressCreate(const std::string& caption) {
  progressShown_ = true;
  progress_ = ProgressBar{};
  progress_.caption = caption;
  DrawProgress();
  return true;
}

void ConsoleFrontEnd::ProgressSetStatus(const std::string& text) {
  if (!progressShown_) return;
  progress_.status = text;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressSetRange(int lower, int upper) {
  if (!progressShown_) return;
  progress_.lower = lower;
  progress_.upper = upper;
}

void ConsoleFrontEnd::ProgressSetPosition(int pos) {
  if (!progressShown_) return;
  progress_.pos = pos;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressSetPercentText(const std::string& text) {
  if (!progressShown_) return;
  progress_.percent = text;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressDestroy() {
  if (progressShown_ && drawProgress_) std::cerr << "\n";
  progressShown_ = false;
}

bool ConsoleFrontEnd::ProbingNoticeCreate() {
  if (drawProgress_)
    std::cerr << "Getting System Configuration...: Reading system configuration information, "
                 "Please Wait..."
              << std::endl;
  return true;
}

bool ConsoleFrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                                  const std::vector<std::string>& labels, std::string& chosen,
                                  int& chosenIndex) {
  // The stored label names a modem only when it is that modem's label whole, port included:
  // "... on COM1" must not pick the modem on COM10.
  const std::string& storedLabel = doc_.m_strSelectedModem;
  const int stored = ExactLabel(labels, storedLabel);
  const int byRule = ChooseModemByRule(labels, firstPort, stored);
  if (byRule >= 0) {
    chosenIndex = byRule;
    chosen = labels[byRule];
    return true;
  }
  const bool storedMissing = !storedLabel.empty() && !labels.empty();
  if (labels.empty() || !Asking()) {
    ClearProgressLine();
    err_ << "zefra-cli: ";
    if (storedMissing) err_ << "the settings' modem " << TerminalText(storedLabel) << " was not found; ";
    err_ << labels.size() << (labels.size() == 1 ? " modem" : " modems")
         << (storedMissing ? " found instead" : " to choose from and none named")
         << "; give the port of the one to upgrade with --port" << std::endl;
    // Without a terminal to ask on, no modem may be picked for the person.
    choiceRefused_ = !labels.empty();
    return false;
  }
  if (storedMissing)
    err_ << "The settings' modem " << TerminalText(storedLabel) << " was not found.\n";
  err_ << TerminalText(caption + ": " + prompt) << "\n";
  for (size_t i = 0; i < labels.size(); ++i)
    err_ << "  " << i + 1 << ". " << TerminalText(labels[i]) << "\n";
  for (;;) {
    err_ << "Modem number, q to cancel: " << std::flush;
    std::string answer;
    if (!ReadAnswer(answer) || answer == "q") {
      return false;
    }
    try {
      const int n = std::stoi(answer);
      if (n >= 1 && n <= static_cast<int>(labels.size())) {
        chosenIndex = n - 1;
        chosen = labels[chosenIndex];
        return true;
      }
    } catch (...) {
    }
  }
}

void TellError(const std::string& text) { std::cerr << "zefra-cli: " << text << std::endl; }

}  // namespace zefra::cli
