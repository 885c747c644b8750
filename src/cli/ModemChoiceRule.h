#pragma once
#include <string>
#include <vector>

namespace zefra::cli {

// The modem zefra-cli upgrades among the labels offered: the one found on the first port
// given (firstPort "COM3", empty when no port was given; none when nothing was found there);
// without a port, the stored selected modem (preselected: the index of the label equal to
// it, see ExactLabel), else the only one offered. -1 when none of these names a modem.
int ChooseModemByRule(const std::vector<std::string>& labels, const std::string& firstPort,
                      int preselected);

// The index of the label that is the stored one whole (letter case included), or -1; an
// empty stored label names none.
int ExactLabel(const std::vector<std::string>& labels, const std::string& stored);

}  // namespace zefra::cli
