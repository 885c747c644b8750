#pragma once
#include <string>
#include <vector>

#include "serial/PortDialogue.h"

namespace zefra {

struct EngineContext;
class SerialLink;

// Longest prepared command and longest expected answer; answers taken from one text.
constexpr size_t kMaxIdentificationText = 199;
constexpr size_t kMaxIdentificationAnswers = 20;

// A row's AT command as it is sent: lower case, "at" in front when it holds no "at", "\r\n"
// behind when it holds no carriage return; at most 199 characters.
std::string PrepareModemCommand(const std::string& atCommand);
// The expected answers of an allowable-responses text: one a line, carriage returns dropped,
// empty lines skipped, at most 20 answers of at most 199 characters.
std::vector<std::string> SplitModemAnswers(const std::string& text);

class CZefraDoc;

// The identification check as a port dialogue, so that probing can run it on many ports at
// once: the settings' identification rows in the order 1, 3, 2, then the test row. Result 1
// when the modem is accepted (or nothing is configured to check), 0 when refused.
class ValidationDialogue : public PortDialogue {
 public:
  // Takes what it needs from the settings now. Probing keeps a refusal out of the log and
  // out of a box.
  ValidationDialogue(const CZefraDoc& doc, bool probing);
  DialogueStep Next(int lastOutcome) override;
  // Set when the settings hold nothing to identify a modem with (and it was accepted).
  bool Unchecked() const { return unchecked_; }

 private:
  enum class State { SeekRow, WriteRow, WaitRow, RowAnswered, OkAfterRow, WaitTest,
                     TestAnswered, OkAfterTest, InfoBox, Refused, Over };
  struct Row {
    std::string command;  // prepared
    std::vector<std::string> answers;
  };
  DialogueStep Refuse(const std::string& text);

  Row rows_[3];  // in the order they are tried: 1, 3, 2
  Row test_;     // the first row's command with answers, the test answers
  std::string refusal_;
  std::string userInfo_;
  bool probing_;
  bool unchecked_ = false;
  State state_ = State::SeekRow;
  int row_ = -1;
  int result_ = 0;
};

// The identification check on the open modem port: the settings' identification rows are
// tried in the order 1, 3, 2, and a known wrong answer (the test responses) explains a
// refusal with the settings' user information message.
class ModemValidator {
 public:
  ModemValidator(EngineContext& ctx, SerialLink& link);

  // Set when the settings hold nothing to identify a modem with (and it was accepted).
  int m_bModemUnchecked = 0;

  // 1 when the modem is accepted (or nothing is configured to check), 0 when refused. A
  // refusal is logged and shown ("Invalid Modem") unless the link is probing; the user
  // information message of a test answer is shown either way.
  int ValidateModem();

 private:
  EngineContext& ctx_;
  SerialLink& link_;
};

}  // namespace zefra
