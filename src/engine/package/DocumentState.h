#pragma once
#include <string>

namespace zefra {

// State of the document commands: where the settings live and what happened to them.
struct DocumentState {
  std::string m_strSettingsPath;
  std::string m_szSettingsDir;   // with its trailing separator
  std::string m_szExeBaseName;   // at most 260 characters
  std::string m_strExeOutputPath;
  int m_bSettingsChanged = 0;
  int m_bSettingsLoaded = 0;
  int m_bLoadFailed = 0;
  int m_bFilesSelected = 0;
  int m_nLoadedModemType = -1;
  int m_bSaveFailed = 0;
};

}  // namespace zefra
