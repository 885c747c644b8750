#pragma once
#include <string>
#include <vector>

namespace zefra::cli {

// The modem zefra-cli upgrades among the labels offered: the one found on the first port
// given (firstPort "COM3", empty when no port was given), else the stored selected modem
// (preselected, the index of the first label it begins), else the only one offered.
// -1 when none of these names a modem.
int ChooseModemByRule(const std::vector<std::string>& labels, const std::string& firstPort,
                      int preselected);

}  // namespace zefra::cli
