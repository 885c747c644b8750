#pragma once
#include <cstdint>
#include <string>

namespace zefra {

// Modem family codes held in m_nModemFamily.
enum ModemFamily : int {
  kFamilyTessin = 0,
  kFamilyVeloma = 1,
  kFamilyCalvent = 2,
  kFamilyPcCard = 3,
  kFamilyPramond = 4,
};

// The settings record of one firmware upgrade, in the order a settings file stores it.
struct SettingsRecord {
  int m_nBaudRateIndex = 0;
  int m_nDataBitsIndex = 0;
  int m_nFlowControlIndex = 0;
  int m_nParityIndex = 0;
  int m_nStopBitsIndex = 0;
  std::string m_strSelectedModem;
  std::string m_strLoadModuleFile;
  std::string m_strFirmwareFile;
  std::string m_strUserAtCommand;          // since version 2
  int m_nModemFamily = kFamilyTessin;      // since version 3
  std::string m_strBitPumpMessage;         // since version 4
  std::string m_strFirmwareRevision;
  std::string m_strResponse1;
  std::string m_strResponseTest;
  std::string m_strUserInfoMessage;
  std::string m_strResponse3;
  std::string m_strUpgradeMessage;
  std::string m_strWarningMessage;
  std::string m_strBrandName;
  std::string m_strProductName;
  std::string m_strSupportPhone;
  int m_bUpgradeAllRackModems = 0;         // since version 5
  std::string m_strResponse2;              // since version 6
  std::string m_strAtCommand2;             // since version 7
  std::string m_strAtCommand1;
  std::string m_strAtCommand3;
};

}  // namespace zefra
