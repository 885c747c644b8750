#include "discovery/ModemValidator.h"

#include <algorithm>
#include <cctype>

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {
constexpr double kRowTimeoutMs = 1500;
constexpr double kOkTimeoutMs = 1000;
constexpr uint32_t kPauseBetweenRowsMs = 1000;
}  // namespace

std::string PrepareModemCommand(const std::string& atCommand) {
  std::string cmd = atCommand;
  std::transform(cmd.begin(), cmd.end(), cmd.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (cmd.find("at") == std::string::npos) cmd = "at" + cmd;
  if (cmd.find('\r') == std::string::npos) cmd += "\r\n";
  if (cmd.size() > kMaxIdentificationText) cmd.resize(kMaxIdentificationText);
  return cmd;
}

std::vector<std::string> SplitModemAnswers(const std::string& text) {
  std::vector<std::string> answers;
  std::string line;
  auto take = [&] {
    if (!line.empty() && answers.size() < kMaxIdentificationAnswers) {
      if (line.size() > kMaxIdentificationText) line.resize(kMaxIdentificationText);
      answers.push_back(line);
    }
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') take();
    else if (c != '\r') line += c;
  }
  take();
  return answers;
}

ModemValidator::ModemValidator(EngineContext& ctx, SerialLink& link) : ctx_(ctx), link_(link) {}

bool ModemValidator::TryRow(const Row& row) {
  link_.WriteToModem(row.command);
  std::vector<ModemResponse> expected;
  for (const auto& a : row.answers) expected.emplace_back(a);
  return link_.WaitForResponse(expected, kRowTimeoutMs) >= 0;
}

bool ModemValidator::WaitForOk() {
  ModemResponse ok("OK\r\n");
  return link_.WaitForResponse(1, &ok, kOkTimeoutMs) == 0;
}

void ModemValidator::Refuse(const std::string& text) {
  if (link_.m_bProbing) return;
  ctx_.ui.AppendLogLine(text);
  ctx_.ui.MessageBox(text, "Invalid Modem", MsgButtons::Ok, MsgIcon::None);
}

int ModemValidator::ValidateModem() {
  const CZefraDoc& doc = ctx_.doc;
  const Row row1{PrepareModemCommand(doc.m_strAtCommand1), SplitModemAnswers(doc.m_strResponse1)};
  const Row row2{PrepareModemCommand(doc.m_strAtCommand2), SplitModemAnswers(doc.m_strResponse2)};
  const Row row3{PrepareModemCommand(doc.m_strAtCommand3), SplitModemAnswers(doc.m_strResponse3)};
  const std::vector<std::string> testAnswers = SplitModemAnswers(doc.m_strResponseTest);
  const bool haveTest = !testAnswers.empty();
  const std::string refusal = "Selected modem " + doc.m_strSelectedModem + " is not a valid " +
                              doc.m_strProductName + " modem";

  // Rows in the order 1, 3, 2; a pause before each after the first.
  const Row* order[] = {&row1, &row3, &row2};
  for (int i = 0; i < 3; ++i) {
    const Row& row = *order[i];
    if (row.answers.empty()) continue;
    if (i > 0) link_.DelayWithMessages(kPauseBetweenRowsMs);
    if (TryRow(row)) {
      WaitForOk();
      return 1;
    }
    if (!haveTest) {
      Refuse(refusal);
      return 0;
    }
  }

  // Every row with answers failed, or no row has any.
  if (!haveTest) {
    m_bModemUnchecked = 1;
    return 1;
  }
  std::string command = PrepareModemCommand("");
  for (const Row* row : {&row1, &row2, &row3}) {
    if (!row->answers.empty()) {
      command = row->command;
      break;
    }
  }
  if (TryRow(Row{command, testAnswers})) {
    WaitForOk();
    ctx_.ui.AppendLogLine(doc.m_strUserInfoMessage);
    ctx_.ui.MessageBox(doc.m_strUserInfoMessage, "Invalid Modem", MsgButtons::Ok,
                       MsgIcon::None);
    return 0;
  }
  Refuse(refusal + " ");
  return 0;
}

}  // namespace zefra
