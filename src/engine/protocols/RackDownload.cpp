// The Calvent rack: every modem of the rack programmed at once, each on its own port.
#include <algorithm>
#include <array>
#include <vector>

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "protocols/DownloadSession.h"
#include "protocols/ImageFile.h"
#include "protocols/LineTransfer.h"
#include "protocols/Protocols.h"
#include "protocols/RackLink.h"
#include "protocols/WaitCountdown.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {

const char* const kAnswerReady = "Ready\r\n";
const char* const kCmdSlowDownload = "AT!FLASH\r\n";
const char* const kAnswerComplete = "Complete\r\n";
const char* const kUnableToReset = "Unable to reset Calvent rack modems";
constexpr uint32_t kDrainBytes = 80;
constexpr uint32_t kQuietTail = 200;

class RackDownload : public DownloadSession, private TransferHooks {
 public:
  RackDownload(Protocols& protocols, EngineContext& ctx, SerialLink& link, RackLink& rack)
      : DownloadSession(protocols, ctx, link), rack_(rack) {}

  int Run();

 private:
  bool SendAll(const std::string& bytes) {
    return rack_.WriteToRackModems(static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  int AwaitAll(const char* answer, double timeoutMs) {
    ModemResponse expected(answer);
    WaitCountdown countdown(link_, progress_, WaitCountdown::Describe(answer), timeoutMs);
    return rack_.WaitForRackResponse(1, &expected, timeoutMs);
  }
  int SendAllAndAwait(const std::string& command, const char* answer, double timeoutMs) {
    SendAll(command);
    return AwaitAll(answer, timeoutMs);
  }
  int PortCount() const { return std::clamp(doc_.m_nPortCount, 0, kMaxPorts); }
  // A wait that no port answered tells nothing about single ports (all were at the wrong
  // rate, or not awake yet): when the dialogue tries again, every port that was in before
  // that wait takes part again.
  void TakeBackAfterSilence(const std::array<int32_t, kMaxPorts>& before) {
    for (int k = 0; k < PortCount(); ++k) {
      if (before[k] && !doc_.m_anPortActive[k]) {
        doc_.m_anPortActive[k] = before[k];
        doc_.m_anPortSaved[k] = 0;
        ctx_.trail.TakenBack(doc_.m_astrPortNames[k]);
      }
    }
  }
  // Logs each port's outcome; true when no port dropped out.
  bool ReportPorts();
  // The erasing, programming and completion answers of every port; 0 when some port
  // completed.
  int AwaitCompletion();

  // TransferHooks
  bool SendLine(const char* line, uint32_t n) override {
    return rack_.WriteToRackModems(n, line);
  }
  uint32_t PauseMs() override { return link_.m_bSlowLink ? 45 : 10; }
  void AfterLine(uint32_t, uint32_t unsent) override {
    if (unsent > kQuietTail) rack_.DrainRackModems(kDrainBytes);
  }
  bool Recover() override {
    // No port took the line: there is nobody left to retry with.
    sendError_ = 1;
    result_ = -1;
    return false;
  }

  RackLink& rack_;
  ImageFile image_;
  int sendError_ = 0;
  int result_ = 0;
};

bool RackDownload::ReportPorts() {
  bool allPassed = true;
  for (int k = 0; k < PortCount(); ++k) {
    if (doc_.m_anPortSaved[k]) {
      Log(doc_.m_astrLineNames[k] + " upgrade unsuccessful");
      allPassed = false;
    }
    if (doc_.m_anPortActive[k]) Log(doc_.m_astrLineNames[k] + " upgrade successful");
  }
  return allPassed;
}

int RackDownload::AwaitCompletion() {
  // A modem that is done early says "Complete" while an earlier report is awaited: its port
  // has completed, and sits out the waits that follow.
  std::array<int32_t, kMaxPorts> completed{};
  auto awaitReport = [&](const char* report, double timeoutMs) {
    ModemResponse expected[] = {ModemResponse(report), ModemResponse(kAnswerComplete)};
    rack_.WaitForRackResponse(2, expected, timeoutMs);
    bool reported = false;
    for (int k = 0; k < PortCount(); ++k) {
      const int answer = rack_.LastAnswer(k);
      if (answer == 0) reported = true;
      if (answer == 1) {
        completed[k] = doc_.m_anPortActive[k];
        doc_.m_anPortActive[k] = 0;
      }
    }
    return reported;
  };
  if (awaitReport("Erasing\r\n", 8000)) Log("Modems EEPROM erasing...");
  if (awaitReport("Programming\r\n", 8000)) Log("Modems EEPROM programming...");
  int r = AwaitAll(kAnswerComplete, 60000);
  for (int k = 0; k < PortCount(); ++k) {
    if (!completed[k]) continue;
    doc_.m_anPortActive[k] = completed[k];
    r = 0;
  }
  return Aborted() ? -1 : r;
}

int RackDownload::Run() {
  if (!Begin(nullptr)) return 1;
  if (!OpenImage(image_, ImagePiece::Firmware)) {
    ReportFailure();
    return 1;
  }
  const std::string downloadCommand = doc_.m_strDownloadCommand;
  Pause(1000);

  // Reset.
  Log("Resetting Calvent rack modems: ");
  for (int k = 0; k < PortCount(); ++k)
    if (doc_.m_anPortActive[k]) Log(doc_.m_astrLineNames[k]);
  auto before = doc_.m_anPortActive;
  int r = SendAllAndAwait(kCmdFactoryReset, kAnswerOk, 8000);
  if (r < 0) {
    TakeBackAfterSilence(before);
    r = SendAllAndAwait(kCmdFactoryReset, kAnswerOk, 8000);
  }
  if (r < 0) {
    // An aborted wait heard nothing from the modems, so nothing is said about them.
    if (!Aborted()) {
      Log(kUnableToReset);
      ctx_.ui.MessageBox(kUnableToReset, "Reset", MsgButtons::Ok, MsgIcon::None);
    }
    image_.Close();
    ReportFailure();
    return 1;
  }
  Pause(1000);
  before = doc_.m_anPortActive;
  r = SendAllAndAwait(kCmdFactoryResetUpper, kAnswerOk, 8000);

  // Download mode.
  if (r >= 0) {
    Log("Calvent rack modems reset ok");
    Log("Sending download request to modems");
    before = doc_.m_anPortActive;
    r = SendAllAndAwait(downloadCommand, kAnswerReady, 8000);
  }
  if (r < 0) TakeBackAfterSilence(before);
  if (r < 0 && !Aborted() && link_.ResetBaudRate(19200)) {
    doc_.m_strDownloadCommand = kCmdSlowDownload;
    link_.m_bSlowLink = 1;
    r = SendAllAndAwait(kCmdSlowDownload, kAnswerReady, 8000);
  }
  if (r < 0) {
    ReportFailure();
    return 1;
  }
  Log("Modems accepted download request");

  // The image, to every port at once.
  CreateProgressWindow();
  AnnounceFirmware("modems");
  Pause(1000);
  LineTransfer transfer(ctx_, image_, progress_, *this, LineTransfer::Progress::ByHundredth);
  transfer.Run();

  // Completion; ports that stay silent drop out.
  if (result_ >= 0) result_ = AwaitCompletion();

  image_.Close();
  if (sendError_) {
    Log("Received ERROR sending firmware upgrade file");
    result_ = -1;
  }
  if (result_ < 0) {
    ReportFailure();
    return 1;
  }

  if (!HasUserAtCommand()) {
    Pause(1000);
    if (ReportPorts()) {
      Log("All Calvent rack modems successfully programmed");
      return SuccessUnlessReported();
    }
    Log("Some Calvent rack modems failed firmware upgrade!");
    return 1;
  }

  Log("Waiting for modems to reset...");
  Pause(1000);
  if (!Aborted()) rack_.ReopenRackPorts();
  Pause(15000);
  if (Aborted()) {
    ReportFailure();
    return 1;
  }
  Log("Sending User AT command");
  if (SendAllAndAwait(doc_.m_strUserAtCommand + "\r\n", kAnswerOk, 8000) < 0) {
    ReportFailure();
    return 1;
  }
  if (ReportPorts()) {
    Log("Modems accepted User AT command");
    Log("All Calvent rack modems successfully programmed");
    return SuccessUnlessReported();
  }
  Log("Some rack modems failed user AT command!");
  ReportFailure();
  return 1;
}

}  // namespace

int Protocols::RunRackDownload() { return RackDownload(*this, ctx_, link_, *rack_).Run(); }

}  // namespace zefra
