// Veloma and PC Card Veloma: the firmware's own download mode, entered from AT command mode.
#include <algorithm>

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/LineDiscovery.h"
#include "package/ZefraDoc.h"
#include "protocols/DownloadSession.h"
#include "protocols/ImageFile.h"
#include "protocols/LineTransfer.h"
#include "protocols/Protocols.h"
#include "serial/ModemResponse.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"

namespace zefra {

namespace {

const char* const kAnswerReady = "Ready\r\n";
const char* const kAnswerFlashUpdate = "FLASH UPDATE - ..";
const char* const kCmdSlowDownload = "AT!FLASH\r\n";
const char* const kCmdRevision = "at-i3\r\n";
const char* const kAnswerError = "ERROR";
const char* const kAnswerComplete = "Complete\r\n";
constexpr uint32_t kDrainBytes = 80;
constexpr uint32_t kQuietTail = 200;
constexpr int kMaxRetries = 2;

class SingleModemDownload : public DownloadSession, private TransferHooks {
 public:
  SingleModemDownload(Protocols& protocols, EngineContext& ctx, SerialLink& link,
                      ModemValidator& validator, LineDiscovery* lines, bool singleRackModem)
      : DownloadSession(protocols, ctx, link),
        validator_(validator),
        lines_(lines),
        singleRackModem_(singleRackModem) {}

  int Run();

 private:
  bool PcCard() const { return doc_.m_nModemFamily == kFamilyPcCard; }
  int RequestDownload(bool resetAnswered);
  int AwaitCompletion();
  // The modem said "ERROR" after the image: it refused it. Logged; the result -1.
  int Refused();
  int ReopenAndAskRevision();
  void ClosePortForReopen();
  void BitPumpCheck();

  // TransferHooks
  bool SendLine(const char* line, uint32_t n) override;
  uint32_t PauseMs() override;
  void AfterLine(uint32_t n, uint32_t unsent) override;
  bool ModemFault() override { return modemError_; }
  bool Recover() override;

  ModemValidator& validator_;
  LineDiscovery* lines_;
  bool singleRackModem_;
  ImageFile image_;
  std::string downloadCommand_;  // as the set-up chose it, kept through the fallback
  // The modem's "ERROR" in the input read during the image, which may come in pieces.
  ModemResponse errorAnswer_{kAnswerError};
  bool modemError_ = false;
  int sendError_ = 0;
  int retries_ = 0;
  int result_ = 0;
};

bool SingleModemDownload::SendLine(const char* line, uint32_t n) {
  return link_.WriteToModem(n, line);
}

uint32_t SingleModemDownload::PauseMs() {
  // The Veloma firmware needs its breath between lines; the PC Card takes them back to back.
  if (doc_.m_nModemFamily != kFamilyVeloma) return 0;
  return link_.m_bSlowLink ? 45 : 10;
}

void SingleModemDownload::AfterLine(uint32_t, uint32_t unsent) {
  // Within the last bytes nothing is read, so the final answers stay for the waits.
  if (unsent <= kQuietTail) return;
  char drain[kDrainBytes];
  const uint32_t got = link_.ReadAvailable(kDrainBytes, drain);
  for (uint32_t i = 0; i < got && !modemError_; ++i) modemError_ = errorAnswer_.Offer(drain[i]);
}

bool SingleModemDownload::Recover() {
  sendError_ = 1;
  if (retries_ == kMaxRetries) {
    ReportFailure();
    result_ = -1;
    return false;
  }
  ++retries_;
  // What is still queued of the failed image would hold the modem's answers back.
  link_.PurgeOutput();
  // A modem that refused a line has said "ERROR" already, in the input read after it.
  result_ = modemError_ ? 0 : Await({kAnswerError}, 8000);
  modemError_ = false;
  errorAnswer_.nMatched = 0;
  if (result_ >= 0) {
    EndCutLine();
    Send(downloadCommand_);
    result_ = Await({kAnswerReady}, 8000);
    if (result_ >= 0) Log("Modem accepted download request");
  }
  // A modem that did not take the request again would be fed an image it ignores: the run
  // fails here, on the send error.
  if (result_ < 0) {
    if (Aborted()) sendError_ = 0;  // an abort is no fault of the modem's
    return false;
  }
  ShowRetryStatus();
  sendError_ = 0;
  return true;
}

int SingleModemDownload::RequestDownload(bool resetAnswered) {
  int r = -1;
  if (resetAnswered) {
    Log("Modem reset ok");
    Log("Sending download request to modem");
    Send(downloadCommand_);
    r = Await({kAnswerReady, kAnswerFlashUpdate}, 8000);
  }
  if (r < 0 && !Aborted() && link_.ResetBaudRate(19200)) {
    // The modem may only take its download at 19,200 bps, with the slow pace.
    doc_.m_strDownloadCommand = kCmdSlowDownload;
    link_.m_bSlowLink = 1;
    Send(kCmdSlowDownload);
    r = Await({kAnswerReady, kAnswerFlashUpdate}, 8000);
  }
  return r;
}

void SingleModemDownload::ClosePortForReopen() {
  if (doc_.m_hPort) {
    doc_.m_hPort->ClearCommError();
    doc_.m_hPort->CloseHandle();
    doc_.m_hPort.reset();
  }
  Pause(500);
  doc_.m_bPortOpen = 0;
}

int SingleModemDownload::ReopenAndAskRevision() {
  ClosePortForReopen();
  link_.m_bQuietReopen = 1;
  if (doc_.m_bLineOpen && !doc_.m_bWin98OrNT && lines_) lines_->ReleaseLine();
  Pause(1000);
  link_.OpenModemPort();
  link_.m_bQuietReopen = 0;
  Pause(1000);
  Send(kCmdRevision);
  const std::string revision =
      doc_.m_strFirmwareRevision.empty() ? std::string("Version") : doc_.m_strFirmwareRevision;
  int r = Await({revision.c_str()}, 1000);
  if (r >= 0) r = Await({kAnswerOk}, 1000);
  return r;
}

int SingleModemDownload::AwaitCompletion() {
  if (PcCard()) {
    // An "ERROR" for the last lines arrives only now: the modem refused the image, and no
    // revision answer after a reopen may stand in for its word.
    const int successful = Await({" SUCCESSFUL\r\n", kAnswerError}, 60000);
    if (successful == 1) return Refused();
    const int ok = Await({kAnswerOk}, 10000);
    if (successful >= 0 && ok >= 0) return 0;
    if (Aborted()) return -1;
    return ReopenAndAskRevision();
  }
  // A modem that is done early says "Complete" while an earlier report is awaited; one that
  // says "ERROR" has refused the image, whatever it says after.
  const int erasing = Await({"Erasing\r\n", kAnswerComplete, kAnswerError}, 8000);
  if (erasing == 2) return Refused();
  if (erasing == 1) return 0;
  if (erasing == 0) Log("Modem EEPROM erasing...");
  const int programming = Await({"Programming\r\n", kAnswerComplete, kAnswerError}, 8000);
  if (programming == 2) return Refused();
  if (programming == 1) return 0;
  if (programming == 0) Log("Modem EEPROM programming...");
  const int complete = Await({kAnswerComplete, kAnswerError}, 60000);
  return complete == 1 ? Refused() : complete;
}

int SingleModemDownload::Refused() {
  Log("Received ERROR sending firmware upgrade file");
  return -1;
}

void SingleModemDownload::BitPumpCheck() {
  if (!PcCard() || doc_.m_strBitPumpMessage.empty()) return;
  Send(kCmdRevision);
  Await({"Version"}, 2000);
  Await({"\r\n"}, 2000);
  Pause(1000);
  char reply[kDrainBytes];
  const uint32_t n = link_.ReadAvailable(kDrainBytes, reply);
  if (n >= 2 && reply[1] == '4')
    ctx_.ui.MessageBox(doc_.m_strBitPumpMessage, "Upgrade Note", MsgButtons::Ok,
                       MsgIcon::Exclamation);
}

int SingleModemDownload::Run() {
  if (!Begin(&validator_)) return 1;
  if (!OpenImage(image_, ImagePiece::Firmware)) {
    ReportFailure();
    return 1;
  }
  downloadCommand_ = doc_.m_strDownloadCommand;

  // Reset.
  const std::string& modem = doc_.m_strSelectedModem;
  Log("Resetting " + modem);
  if (SendAndAwait(kCmdFactoryReset, kAnswerOk, 8000) < 0 &&
      SendAndAwait(kCmdFactoryReset, kAnswerOk, 8000) < 0) {
    // An aborted wait heard nothing from the modem, so nothing is said about it.
    if (!Aborted()) Log("Unable to reset " + modem);
    image_.Close();
    ReportFailure();
    return 1;
  }
  Pause(1000);
  const bool resetAnswered = SendAndAwait(kCmdFactoryResetUpper, kAnswerOk, 5000) >= 0;

  // Download mode.
  result_ = RequestDownload(resetAnswered);
  if (result_ < 0) {
    ReportFailure();
    return 1;
  }
  Log("Modem accepted download request");

  // The image.
  CreateProgressWindow();
  AnnounceFirmware("modem");
  Pause(1000);
  LineTransfer transfer(ctx_, image_, progress_, *this, LineTransfer::Progress::ByHundredth);
  transfer.Run();

  if (result_ >= 0) result_ = AwaitCompletion();

  if (!EndImage(image_, sendError_, result_)) return 1;

  if (!HasUserAtCommand()) {
    Log("Modem successfully programmed");
    BitPumpCheck();
    return SuccessUnlessReported();
  }
  UserCommandStep step;
  step.waitingLine = "Waiting for modem to reset...";
  if (singleRackModem_) {
    step.beforePause = [this] {
      ClosePortForReopen();
      link_.m_bQuietReopen = 1;
      link_.OpenModemPort();
      link_.m_bQuietReopen = 0;
    };
  }
  step.pauseMs = 15000;
  step.onAccepted = [this] { BitPumpCheck(); };
  return SendUserAtCommand(step);
}

}  // namespace

int Protocols::RunSingleModemDownload() {
  return SingleModemDownload(*this, ctx_, link_, validator_, lines_, SingleRackModem()).Run();
}

}  // namespace zefra
