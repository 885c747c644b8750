// Pramond 56k: through the modem's boot monitor, which reports each flash block it erases.
#include <string>

#include "core/EngineContext.h"
#include "package/ZefraDoc.h"
#include "protocols/DownloadSession.h"
#include "protocols/ImageFile.h"
#include "protocols/LineTransfer.h"
#include "protocols/MonitorWatch.h"
#include "protocols/Protocols.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {

const char* const kCmdReset = "atz\r\n";
const char* const kCmdBootPrompt = "atgboot5\r\n";
const char* const kCmdHexProgram = "at{a}\r\n";
const char* const kAnswerPromptBare = "Boot>";
const char* const kAnswerPrompt = "Boot>\r\n";
const char* const kAnswerHexPrompt = "Prog HEX>\r\n";
const char* const kAnswerProgrammed = "Program was successful\r\n";
const char* const kFailedRequest = "Modem failed download request command";
const char* const kAcceptedRequest = "Modem accepted download request";
constexpr uint32_t kReadBytes = 80;
constexpr int kMaxRetries = 2;

class BootPromptDownload : public DownloadSession, private TransferHooks {
 public:
  BootPromptDownload(Protocols& protocols, EngineContext& ctx, SerialLink& link,
                     ModemValidator& validator)
      : DownloadSession(protocols, ctx, link), validator_(validator) {}

  int Run();

 private:
  int ProgramAndStart();
  // Logs the block reports the monitor text completed: the block before each as erased
  // (unless told already), and each as being erased.
  void LogBlockReports(int reports);
  // "Program was successful", with the block reports that still come before it.
  int AwaitProgrammed();
  std::string ErasedLine(int block) const {
    return "Block number " + std::to_string(block) + " erased successfully";
  }

  // TransferHooks
  bool SendLine(const char* line, uint32_t n) override {
    return link_.WriteToModem(n, line);
  }
  uint32_t PauseMs() override { return link_.m_bSlowLink ? 1 : 0; }
  void AfterLine(uint32_t, uint32_t) override;
  bool ModemFault() override { return monitor_.Fault(); }
  bool Recover() override;

  ModemValidator& validator_;
  ImageFile image_;
  std::string requestCommand_;
  MonitorWatch monitor_;
  int erasedLogged_ = 0;  // the last block logged as erased
  int sendError_ = 0;
  int retries_ = 0;
  int result_ = 0;
};

void BootPromptDownload::AfterLine(uint32_t, uint32_t) {
  char text[kReadBytes];
  const uint32_t n = link_.ReadAvailable(kReadBytes, text);
  if (n == 0) return;
  LogBlockReports(monitor_.Take(text, n));
}

void BootPromptDownload::LogBlockReports(int reports) {
  const int last = monitor_.BlocksReported();
  for (int block = last - reports + 1; block <= last; ++block) {
    if (block - 1 > erasedLogged_) Log(ErasedLine(block - 1));
    Log("Erasing block number " + std::to_string(block));
  }
}

int BootPromptDownload::AwaitProgrammed() {
  // On a real line the port's queue still holds the end of the image when the last write
  // returns: the monitor goes on reporting blocks while programming is awaited.
  ModemResponse programmed(kAnswerProgrammed);
  const int r = link_.WaitForResponse(1, &programmed, 15000, [this](char c) {
    LogBlockReports(monitor_.Take(&c, 1));
  });
  const int last = monitor_.BlocksReported();
  if (r >= 0 && last > erasedLogged_) {
    Log(ErasedLine(last));
    erasedLogged_ = last;
  }
  return r;
}

bool BootPromptDownload::Recover() {
  sendError_ = 1;
  if (retries_ == kMaxRetries) {
    ReportFailure();
    result_ = -1;
    return false;
  }
  ++retries_;
  // What is still queued of the failed image would hold the monitor's answers back.
  link_.PurgeOutput();
  Await({"ERROR"}, 1000);
  Await({kAnswerPrompt}, 1000);
  EndCutLine();
  Send(requestCommand_);
  result_ = Await({kAnswerHexPrompt}, 8000);
  // A monitor that did not take the request again would be fed an image it ignores: the
  // run fails here, on the send error.
  if (result_ < 0) {
    if (Aborted()) sendError_ = 0;  // an abort is no fault of the modem's
    else Log(kFailedRequest);
    return false;
  }
  Log(kAcceptedRequest);
  ShowRetryStatus();
  sendError_ = 0;
  monitor_.Restart();
  erasedLogged_ = 0;
  // From now on a millisecond of rest after every line.
  link_.m_bSlowLink = 1;
  return true;
}

int BootPromptDownload::ProgramAndStart() {
  if (Aborted()) return -1;
  if (monitor_.BlocksReported() > 0) {
    erasedLogged_ = monitor_.BlocksReported();
    Log(ErasedLine(erasedLogged_));
  }
  Log("Programming modem...");
  if (AwaitProgrammed() < 0) return -1;
  Log("Modem Programming was successful...");
  if (Await({kAnswerPrompt}, 8000) < 0) return -1;
  Log("Received modem boot prompt...");
  Log("Booting modem software");
  if (SendAndAwait("atgm\r\n", "Starting Modem Code\r\n", 8000) < 0) return -1;
  Pause(1000);
  if (AskAndAwait("at&f1\r\n", kAnswerOk, 8000) < 0) return -1;
  if (AskAndAwait("at&w\r\n", kAnswerOk, 8000) < 0) return -1;
  if (AskAndAwait(kCmdReset, kAnswerOk, 8000) < 0) return -1;
  return 0;
}

int BootPromptDownload::Run() {
  if (!Begin(&validator_)) return 1;
  if (!OpenImage(image_, ImagePiece::Firmware)) {
    ReportFailure();
    return 1;
  }

  // Reset: the modem answers from command mode, or from its monitor's prompt.
  link_.m_bSlowLink = 0;
  const std::string& modem = doc_.m_strSelectedModem;
  Log("Resetting " + modem);
  Send(kCmdReset);
  int reset = Await({kAnswerOk, kAnswerPromptBare}, 8000);
  if (reset < 0) {
    Send(kCmdReset);
    reset = Await({kAnswerOk, kAnswerPromptBare}, 8000);
  }
  // An aborted wait heard nothing from the modem, so nothing is said about it.
  if (reset < 0) {
    if (!Aborted()) Log("Unable to reset " + modem);
    image_.Close();
    ReportFailure();
    return 1;
  }

  // The monitor's prompt, then its hex programming.
  Log("Modem reset ok");
  Log("Sending boot prompt request to modem");
  Pause(1000);
  int r = 0;
  if (reset == 0) {
    requestCommand_ = kCmdBootPrompt;
    r = SendAndAwait(kCmdBootPrompt, kAnswerPrompt, 8000);
  }
  if (r >= 0) {
    Log("Modem accepted boot prompt request");
    Log("Sending download request to modem");
    requestCommand_ = kCmdHexProgram;
    r = SendAndAwait(kCmdHexProgram, kAnswerHexPrompt, 8000);
    if (!Aborted()) Log(r >= 0 ? kAcceptedRequest : kFailedRequest);
  } else if (!Aborted()) {
    Log(kFailedRequest);
  }
  if (r < 0) {
    image_.Close();
    ReportFailure();
    return 1;
  }

  // The image.
  CreateProgressWindow();
  AnnounceFirmware("modem");
  monitor_.Restart();
  result_ = 0;
  LineTransfer transfer(ctx_, image_, progress_, *this, LineTransfer::Progress::ByHundredth);
  transfer.Run();

  if (result_ >= 0) result_ = ProgramAndStart();

  if (!EndImage(image_, sendError_, result_)) return 1;

  if (!HasUserAtCommand()) {
    Log("Modem firmware successfully booted");
    return SuccessUnlessReported();
  }
  UserCommandStep step;
  step.pauseMs = 1000;
  step.successLine = "Modem successfully programmed and firmware booted";
  return SendUserAtCommand(step);
}

}  // namespace

int Protocols::RunBootPromptDownload() {
  return BootPromptDownload(*this, ctx_, link_, validator_).Run();
}

}  // namespace zefra
