#pragma once
#include <memory>

namespace zefra {

struct EngineContext;
class SerialLink;
class ModemValidator;
class LineDiscovery;
class RackLink;

// The download dialogues of the five modem families and the once-per-run failure report.
// Each download runs on the port the run's set-up (SerialLink::OpenModemPort) left open and
// returns 0 when the modem (or every modem of the rack) was programmed, 1 when not. When it
// returns 1 the failure has been reported (ReportUpgradeFailure), except when the port was
// not open or the modem was refused by its identification: those steps told the user.
class Protocols {
 public:
  // lines: the telephony line discovery that lent the port, released when a PC Card modem's
  // port is reopened inside the run; may be null when no line is ever held.
  Protocols(EngineContext& ctx, SerialLink& link, ModemValidator& validator,
            LineDiscovery* lines = nullptr);
  ~Protocols();
  Protocols(const Protocols&) = delete;
  Protocols& operator=(const Protocols&) = delete;

  // The run's m_bSingleRackModem (one modem of a rack upgraded as a Veloma modem): the single
  // download then reopens the port before the user AT command. Read, never written; null
  // reads as 0.
  void SetSingleRackModemFlag(const int* pFlag) { m_pSingleRackModem = pFlag; }

  // Set by ReportUpgradeFailure, cleared when a download starts.
  int m_bFailureReported = 0;

  // Tessin (family 0): loader module, then firmware.
  int RunLoaderDownload();
  // Veloma (1) and PC Card Veloma (3), and one modem of a rack under the single-rack choice.
  int RunSingleModemDownload();
  // Calvent rack (2): every active port of the rack table at once.
  int RunRackDownload();
  // Pramond 56k (4): through the boot monitor.
  int RunBootPromptDownload();

  // Logs "Modem failed firmware upgrade!" and the contact line and shows the failure box,
  // once per download run.
  void ReportUpgradeFailure();

  // The multi-port operations of the rack download.
  RackLink& Rack() { return *rack_; }

 private:
  bool SingleRackModem() const { return m_pSingleRackModem && *m_pSingleRackModem; }

  EngineContext& ctx_;
  SerialLink& link_;
  ModemValidator& validator_;
  LineDiscovery* lines_;
  std::unique_ptr<RackLink> rack_;
  const int* m_pSingleRackModem = nullptr;
};

}  // namespace zefra
