#include "ConsoleFrontEnd.h"

#include <poll.h>

#include <iostream>

#include "log/ResultsLog.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err)
    : doc_(doc), out_(out), err_(err) {}

MsgAnswer ConsoleFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                      MsgButtons buttons, MsgIcon) {
  err_ << (caption.empty() ? "Zefra" : caption) << ": " << text << std::endl;
  return buttons == MsgButtons::YesNo ? yesNoAnswer : MsgAnswer::Ok;
}

void ConsoleFrontEnd::AppendLogLine(const std::string& line) {
  AppendToLogStorage(doc_, line);
  out_ << line << std::endl;
}

void ConsoleFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  struct pollfd p {fd, POLLIN, 0};
  const int ms = timeoutMs > 1000000u ? 1000000 : static_cast<int>(timeoutMs);
  ::poll(&p, fd >= 0 ? 1 : 0, ms);
}

void TellError(const std::string& text) { std::cerr << "Zefra: " << text << std::endl; }

}  // namespace zefra::cli
