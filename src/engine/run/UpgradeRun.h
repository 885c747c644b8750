#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/RunState.h"

namespace zefra {

struct EngineContext;
class SerialLink;
class LineDiscovery;

// The download routine of each family; each returns 0 when the modem (or every rack modem
// taking part) was programmed, nonzero otherwise.
struct DownloadRoutines {
  std::function<int()> RunLoaderDownload;       // Tessin
  std::function<int()> RunSingleModemDownload;  // Veloma, PC Card Veloma, one rack modem
  std::function<int()> RunRackDownload;         // Calvent rack
  std::function<int()> RunBootPromptDownload;   // Pramond
};

// What the run needs from the front end beyond the FrontEnd seam.
struct RunHooks {
  // The document command that writes the choice into the settings file in builder mode.
  std::function<void()> SaveSettingsIfBuilder;
  // The close request, made when the run ends with an exit requested or in automatic
  // operation: the front end closes itself.
  std::function<void()> OnClose;
};

// The upgrade run: confirmation, modem choice, port set-up, the download of the family,
// release of port and line, and the outcome. Started by the front end once an upgrade has
// been initiated; everything the person sees goes through the FrontEnd.
class UpgradeRun {
 public:
  UpgradeRun(EngineContext& ctx, SerialLink& link, LineDiscovery& lines,
             DownloadRoutines downloads, RunHooks hooks);

  // The user confirmed the abort-and-exit question during a run; the front end closes when
  // the run has ended.
  int m_bExitRequested = 0;
  // One modem of a Calvent rack is upgraded on its own, as a Veloma modem. Cleared when a
  // run starts; stays set after such a run until the next one.
  int m_bSingleRackModem = 0;

  // The ports the person named for the modems to upgrade (COM numbers), or none when every
  // port was searched. Upgrading all rack modems, a named port without an identified rack
  // modem is told, and counts as a modem that failed.
  void SetNamedPorts(std::vector<int> portNumbers) { namedPorts_ = std::move(portNumbers); }

  // The front end may give its hooks once it exists.
  void SetHooks(RunHooks hooks) { hooks_ = std::move(hooks); }

  void OnRunUpgrade();

  // The close request while an upgrade is in progress: asks "Abort firmware upgrade, and
  // exit?" and on Yes makes the abort request (AbortByUser). True when it was made.
  bool ConfirmAbortRequest();
  // The same question from a window: asked without stopping the run, whose image and waits
  // go on while it is open. Yes makes the abort request at once if the run still goes on; No
  // changes nothing. A second request while the question is open asks nothing more.
  void AskAbortQuestion();
  bool AbortQuestionOpen() const { return abortQuestionOpen_; }
  // The abort request itself: status text, log line, the run is no longer in progress, exit
  // and abort flags raised. The running download ends at its next serial operation and the
  // run then finishes through its normal end.
  void AbortByUser();

  // Closes the port if one is open, and hands back a telephony line the port was lent by.
  // A second release finds nothing to do.
  void ReleasePortAndLine();

  // In-use values of the non-rack ports, parked while the rack is programmed.
  std::array<int32_t, kMaxPorts - 1> m_anParkedPort{};

 private:
  void BuildSelectPrompt();
  void ShowOutcome();
  int ChooseModem();
  int RunDownload();
  bool SetUpAborted() const;
  int RunRack(bool& ended);
  void LeaveOutNamedPortsWithoutRackModem();
  void ParkNonRackPorts();
  void UnparkPorts();
  void EndRun();
  void WithdrawAbortQuestion();

  EngineContext& ctx_;
  SerialLink& link_;
  LineDiscovery& lines_;
  DownloadRoutines downloads_;
  RunHooks hooks_;
  std::vector<int> namedPorts_;
  bool abortQuestionOpen_ = false;
};

}  // namespace zefra
