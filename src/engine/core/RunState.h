#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/LineConfig.h"
#include "core/PortHandle.h"

namespace zefra {

constexpr int kMaxPorts = 66;  // entries of the per-port tables

// Run-time state of an upgrade shared by the run, discovery, the link and the protocols.
struct RunState {
  int m_bUpgradeInProgress = 0;
  int m_bAbortRequested = 0;
  int m_bModemChosen = 0;
  int m_bUpgradeDone = 0;
  int m_bUpgradePassed = 0;
  // The last run ended as "Program Aborted" (modem choice cancelled, port set-up failed, or
  // the person's own abort), not through the modem's success or failure.
  int m_bUpgradeAborted = 0;
  // The person confirmed the abort question during this run.
  int m_bUserAborted = 0;
  std::string m_strOutcome;
  std::string m_strSelectCaption;
  std::string m_strSelectPrompt;
  int m_bDetectRequested = 0;
  int m_bModemsDetected = 0;
  // The person stopped the last probe before it found a modem: the list says nothing about
  // the modems present, and the next Upgrade of manual operation probes again.
  int m_bProbeStopped = 0;

  // Modem list and per-port tables.
  int m_nPortCount = 0;
  std::vector<std::string> m_astrLineNames = std::vector<std::string>(kMaxPorts);
  std::vector<std::string> m_astrPortNames = std::vector<std::string>(kMaxPorts);
  int m_nSelectedModemIndex = 0;
  std::string m_strPortName;
  int m_bRackModemsPresent = 0;
  std::array<int32_t, kMaxPorts> m_anPortActive{};
  std::array<int32_t, kMaxPorts> m_anPortSaved{};
  std::array<int32_t, kMaxPorts> m_abRackPort{};
  std::array<PortHandle, kMaxPorts> m_ahRackPort{};

  // Port and telephony.
  int m_nPortOpenMode = 4;
  int m_bWin98OrNT = 0;
  int m_bNoLineDevices = 0;
  int m_nTapiResult = 0;
  int m_nLineIndex = 0;
  uint32_t m_dwTapiApiVersion = 0x10004;
  uint32_t m_hLine = 0;
  uint32_t m_hCall = 0;
  int m_bLineOpen = 0;
  PortHandle m_hPort;
  int m_bPortOpen = 0;
  LineConfig m_dcb;
  int m_bAutoConfigure = 0;
  std::string m_strDownloadCommand;
  std::string m_strStatusText;
};

}  // namespace zefra
