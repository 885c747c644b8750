#include "ModemChoiceRule.h"

#include "discovery/ModemSelection.h"

namespace zefra::cli {

int ChooseModemByRule(const std::vector<std::string>& labels, const std::string& firstPort,
                      int preselected) {
  if (!firstPort.empty()) {
    for (size_t i = 0; i < labels.size(); ++i) {
      if (CutPortName(labels[i]) == firstPort) return static_cast<int>(i);
    }
    // The person named the modem by its port: a modem found elsewhere is not that one.
    return -1;
  }
  if (preselected >= 0 && preselected < static_cast<int>(labels.size())) return preselected;
  if (labels.size() == 1) return 0;
  return -1;
}

int ExactLabel(const std::vector<std::string>& labels, const std::string& stored) {
  if (stored.empty()) return -1;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == stored) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zefra::cli
