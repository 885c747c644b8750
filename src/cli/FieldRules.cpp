/*
 * Holds the table of settings-record fields that a command may change, each with its meaning and
 * its allowed choices or text limits, and checks a value against them. MakeRules builds the table,
 * binding each row to its RecordField by name, and FieldRules keeps it in a function-local static
 * for the program's life. FindFieldRule looks a rule up by name. AllowedValues describes what a
 * rule allows. RefuseNumber and RefuseText return an empty string for an allowed value, or else a
 * short reason.
 */
#include "FieldRules.h"

#include <cerrno>
#include <cstdlib>

namespace zefra::cli {
namespace {

std::vector<FieldRule> MakeRules() {
  struct Row {
    const char* name;
    const char* meaning;
    std::vector<const char*> choices;
    size_t maxLength;
    bool multiLine;
  };
  // Row order is the listing order; for a number field a choice's position is its stored value, so
  // the baud-rate choice 9600 is stored as 7.
  const std::vector<Row> rows = {
      {"m_nBaudRateIndex", "line speed: the Manual Configure dialog's baud-rate choice",
       {"110", "300", "600", "1200", "2400", "4800", "7200", "9600", "14,400", "19,200", "28,800",
        "38,400", "57,600", "115,200", "Auto"},
       0, false},
      {"m_nDataBitsIndex", "data bits", {"Eight", "Seven"}, 0, false},
      {"m_nFlowControlIndex", "flow control", {"HARDWARE"}, 0, false},
      {"m_nParityIndex", "parity", {"EVEN", "ODD", "MARK", "SPACE", "NONE"}, 0, false},
      {"m_nStopBitsIndex", "stop bits", {"One", "Two"}, 0, false},
      {"m_strSelectedModem", "label of the modem chosen for the upgrade (its port from \"COM\" on)",
       {}, 0, false},
      {"m_strLoadModuleFile",
       "loader-module S-record file, relative to the settings file (Tessin only); \"NOFILE\" "
       "while none is chosen, \"NOFILEHERE\" for the other families",
       {}, 0, false},
      {"m_strFirmwareFile",
       "firmware S-record file, relative to the settings file; \"NOFILE\" while none is chosen",
       {}, 0, false},
      {"m_strUserAtCommand",
       "AT command sent after a successful upgrade (none when it holds no \"AT\" or \"at\")", {},
       0, false},
      {"m_nModemFamily", "modem family",
       {"Tessin", "Veloma", "Calvent rack", "PC Card Veloma", "Pramond 56k"}, 0, false},
      {"m_strBitPumpMessage", "Bit Pump Exception Message: note after a PC Card Veloma upgrade",
       {}, 0, true},
      {"m_strFirmwareRevision",
       "Firmware Revision awaited after a PC Card Veloma upgrade (empty: \"Version\")", {}, 15,
       false},
      {"m_strResponse1", "allowable answers to m_strAtCommand1, one a line", {}, 0, true},
      {"m_strResponseTest", "Response Str Test: an answer that marks a modem not to upgrade", {},
       0, true},
      {"m_strUserInfoMessage", "User Info Str Message: shown when the response test matches", {},
       0, true},
      {"m_strResponse3", "allowable answers to m_strAtCommand3, one a line", {}, 0, true},
      {"m_strUpgradeMessage", "General Upgrade Message: shown before the upgrade is begun", {}, 0,
       true},
      {"m_strWarningMessage", "Warning Message: shown after the general message", {}, 0, true},
      {"m_strBrandName", "Product Brand Name: first word of modem labels", {}, 80, false},
      {"m_strProductName", "Product Name: in the prompts and modem labels", {}, 80, false},
      {"m_strSupportPhone", "Customer Support Phone#: named when an upgrade fails", {}, 30, false},
      {"m_bUpgradeAllRackModems", "Upgrade ALL rack modems (Calvent rack)", {"off", "on"}, 0,
       false},
      {"m_strResponse2", "allowable answers to m_strAtCommand2, one a line", {}, 0, true},
      {"m_strAtCommand2", "second identification command", {}, 0, false},
      {"m_strAtCommand1", "first identification command", {}, 0, false},
      {"m_strAtCommand3", "third identification command", {}, 0, false},
  };
  std::vector<FieldRule> rules;
  for (const Row& row : rows) {
    rules.push_back(
        FieldRule{FindRecordField(row.name), row.meaning, row.choices, row.maxLength, row.multiLine});
  }
  return rules;
}

}  // namespace

const std::vector<FieldRule>& FieldRules() {
  // Built on the first call only; C++ runs this initialization once even with concurrent callers,
  // and the reference and pointers into it stay valid until the program ends.
  static const std::vector<FieldRule> rules = MakeRules();
  return rules;
}

const FieldRule* FindFieldRule(const std::string& name) {
  for (const FieldRule& r : FieldRules()) {
    // A linear search by exact, case-sensitive name; nullptr when no rule has it.
    if (name == r.field->name) return &r;
  }
  return nullptr;
}

std::string AllowedValues(const FieldRule& rule) {
  if (rule.field->IsNumber()) {
    const size_t n = rule.choices.size();
    // The range runs over the choice indexes: the baud rate's 15 choices give "0 to 14 (0 "110",
    // ..., 14 "Auto")", and flow control's single choice gives "0 (0 "HARDWARE")".
    std::string s = n == 1 ? "0" : "0 to " + std::to_string(n - 1);
    s += " (";
    for (size_t i = 0; i < n; ++i) {
      if (i) s += ", ";
      s += std::to_string(i) + " \"" + rule.choices[i] + "\"";
    }
    return s + ")";
  }
  std::string s = rule.multiLine ? "any text, lines separated by \\r\\n" : "any text on one line";
  if (rule.maxLength) s += ", at most " + std::to_string(rule.maxLength) + " characters";
  return s;
}

std::string RefuseNumber(const FieldRule& rule, const std::string& value, int& number) {
  // At most 10 characters, so strtoll below cannot overflow. A leading minus passes the digit
  // check, so "-3" is told "out of range" rather than "not a number"; a lone "-" is not a number.
  bool digits = !value.empty() && value.size() <= 10;
  const size_t from = !value.empty() && value[0] == '-' ? 1 : 0;
  if (from == value.size()) digits = false;
  for (size_t i = from; digits && i < value.size(); ++i) digits = value[i] >= '0' && value[i] <= '9';
  if (!digits) return "not a number";
  const long long n = std::strtoll(value.c_str(), nullptr, 10);
  // Example: "15" for the baud rate is out of range, as its choices run 0 to 14. number is written
  // only when the value is accepted.
  if (n < 0 || n >= static_cast<long long>(rule.choices.size())) return "out of range";
  number = static_cast<int>(n);
  return "";
}

std::string RefuseText(const FieldRule& rule, const std::string& bytes) {
  // The line-break check comes first. Length is counted in bytes, so 16 bytes against the firmware
  // revision's limit of 15 gives "16 characters".
  if (!rule.multiLine && bytes.find_first_of("\r\n") != std::string::npos)
    return "a line break in a one-line text";
  if (rule.maxLength && bytes.size() > rule.maxLength)
    return std::to_string(bytes.size()) + " characters";
  return "";
}

}  // namespace zefra::cli
