#pragma once
#include <string>

namespace zefra {

// The application's flags, decided at start-up from the program's name and its arguments.
struct AppState {
  int m_bAutoStart = 0;
  int m_bAutoExit = 0;
  int m_bCommandsEnabled = 0;
  int m_bUpgradeExe = 0;
  int m_bDiscoveryDone = 0;
  std::string m_strProgramFile;
};

}  // namespace zefra
