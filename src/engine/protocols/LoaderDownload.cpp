// The Tessin family: a loader module first, which the modem runs to take the firmware.
#include <algorithm>

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "protocols/DownloadSession.h"
#include "protocols/ImageFile.h"
#include "protocols/LineTransfer.h"
#include "protocols/Protocols.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {

const char* const kCmdDownload = "at**0\r\n";
const char* const kAnswerDownloadInitiated = "Download initiated ..\r\n";
const char* const kAnswerFlashCode = "Download flash code ..\r\n";
const char* const kAnswerReload = "Download ERROR, Re-Load\r\n";
const char* const kAnswerProgrammed = "Device successfully programmed\r\n";
// Tells the loader that the image will come again from its first line.
const char* const kFlushLine = "ffffffffffffffffffffffffffffffff\r\r\n";
constexpr uint32_t kDrainMax = 503;
constexpr uint32_t kQuietTail = 200;  // the last bytes of the firmware: leave the answers be

class LoaderDownload : public DownloadSession {
 public:
  LoaderDownload(Protocols& protocols, EngineContext& ctx, SerialLink& link,
                 ModemValidator& validator)
      : DownloadSession(protocols, ctx, link), validator_(validator) {}

  int Run();

 private:
  // The loader module: a failed line is retried only when the module has ended.
  class ModuleHooks : public TransferHooks {
   public:
    explicit ModuleHooks(LoaderDownload& run) : run_(run) {}
    bool SendLine(const char* line, uint32_t n) override {
      const bool ok = run_.link_.WriteToModem(n, line);
      if (!ok) run_.loaderError_ = 1;
      return ok;
    }
    bool Recover() override { return run_.RetryLoader(); }

   private:
    LoaderDownload& run_;
  };

  // The firmware, in its first or its second pass.
  class FirmwareHooks : public TransferHooks {
   public:
    explicit FirmwareHooks(LoaderDownload& run) : run_(run) {}
    bool secondPass = false;
    bool SendLine(const char* line, uint32_t n) override {
      return run_.link_.WriteToModem(n, line);
    }
    void AfterLine(uint32_t n, uint32_t unsent) override {
      if (unsent <= kQuietTail) return;
      char drain[kDrainMax];
      run_.link_.ReadAvailable(std::min(n, kDrainMax), drain);
    }
    bool Recover() override {
      return secondPass ? run_.RetryFirmwareSecondPass() : run_.RetryFirmware();
    }

   private:
    LoaderDownload& run_;
  };

  std::string ModuleText() const {
    return "Sending loader module " + doc_.m_strLoadModuleFile + " to modem";
  }
  bool RetryLoader();
  bool RetryFirmware();
  bool RetryFirmwareSecondPass();
  int FlushAndAwaitReload();

  ModemValidator& validator_;
  ImageFile loader_, firmware_;
  int loaderError_ = 0, firmwareError_ = 0;
  int loaderRetries_ = 0, firmwareRetries_ = 0;
  int answer_ = 0;
};

bool LoaderDownload::RetryLoader() {
  if (loaderRetries_ > 1) {
    ReportFailure();
    answer_ = -1;
    return false;
  }
  ++loaderRetries_;
  loaderError_ = 0;
  // The module goes out again from its first line: what is queued of it is dropped.
  link_.PurgeOutput();
  EndCutLine();
  SendAndAwait(kCmdFactoryReset, kAnswerOk, 5000);
  Send(kCmdDownload);
  Log("Firmware failed Zefra Load Module - Retrying");
  Log("Re-issued download request to modem");
  answer_ = Await({kAnswerDownloadInitiated}, 8000);
  if (answer_ < 0) return false;
  Log("Modem accepted download request");
  const std::string text = ModuleText();
  Log(text);
  ShowStatus("Retry: " + text);
  ResetBar(static_cast<int>(std::min<uint32_t>(loader_.Length(), INT32_MAX)));
  return true;
}

int LoaderDownload::FlushAndAwaitReload() {
  Send(kFlushLine);
  int r = Await({kAnswerReload}, 8000);
  if (r < 0) {
    Send(kFlushLine);
    r = Await({kAnswerReload}, 8000);
  }
  return r;
}

bool LoaderDownload::RetryFirmware() {
  firmwareError_ = 1;
  if (firmwareRetries_ > 1) {
    ReportFailure();
    answer_ = -1;
    return false;
  }
  ++firmwareRetries_;
  answer_ = FlushAndAwaitReload();
  ShowRetryStatus();
  firmwareError_ = 0;
  return true;
}

bool LoaderDownload::RetryFirmwareSecondPass() {
  firmwareError_ = 1;
  if (firmwareRetries_ > 1) {
    ReportFailure();
    return false;
  }
  firmwareError_ = 0;
  ++firmwareRetries_;
  if (FlushAndAwaitReload() < 0) {
    ReportFailure();
    return false;
  }
  ShowRetryStatus();
  return true;
}

int LoaderDownload::Run() {
  if (!Begin(&validator_)) return 1;

  // The images.
  const bool opened = ctx_.app.m_bUpgradeExe
                          ? OpenImage(firmware_, ImagePiece::Firmware) &&
                                OpenImage(loader_, ImagePiece::LoadModule)
                          : OpenImage(loader_, ImagePiece::LoadModule) &&
                                OpenImage(firmware_, ImagePiece::Firmware);
  if (!opened) {
    ReportFailure();
    return 1;
  }

  // Reset.
  const std::string& modem = doc_.m_strSelectedModem;
  Log("Resetting " + modem);
  // An aborted wait heard nothing from the modem, so nothing is said about it.
  if (SendAndAwait(kCmdFactoryReset, kAnswerOk, 5000) < 0) {
    const std::string text = "Unable to reset " + modem;
    if (!Aborted()) {
      Log(text);
      ctx_.ui.MessageBox(text, "Reset", MsgButtons::Ok, MsgIcon::None);
    }
    ReportFailure();
    return 1;
  }
  if (SendAndAwait(kCmdFactoryResetUpper, kAnswerOk, 5000) < 0) {
    if (!Aborted()) Log(modem + " reset failed");
    ReportFailure();
    return 1;
  }
  Log(modem + " reset ok");

  // Download request.
  Send(kCmdDownload);
  Log("Issued download request to modem");
  answer_ = Await({kAnswerDownloadInitiated}, 5000);
  if (answer_ < 0) {
    ReportFailure();
    return 1;
  }
  Log("Modem accepted download request");

  // The loader module.
  const std::string moduleText = ModuleText();
  Log(moduleText);
  doc_.m_strStatusText = moduleText;
  CreateProgressWindow();
  progress_.SetStatusText(doc_.m_strStatusText);
  ResetBar(static_cast<int>(std::min<uint32_t>(loader_.Length(), INT32_MAX)));
  {
    ModuleHooks hooks(*this);
    LineTransfer transfer(ctx_, loader_, progress_, hooks, LineTransfer::Progress::ByLine);
    transfer.RecoverAtImageEnd();
    transfer.Run();
  }
  loader_.Close();
  if (answer_ < 0) {
    ReportFailure();
    return 1;
  }

  // The loader asks for the firmware.
  if (Await({kAnswerFlashCode}, 8000) < 0) {
    ReportFailure();
    return 1;
  }
  Log("Modem accepted loader module");

  AnnounceFirmware("modem");
  Pause(1000);

  FirmwareHooks hooks(*this);
  LineTransfer transfer(ctx_, firmware_, progress_, hooks, LineTransfer::Progress::ByHundredth);
  transfer.Run();
  bool programmed = answer_ >= 0 && Await({kAnswerProgrammed}, 8000) >= 0;
  // Once the user has been told the upgrade failed, or it was aborted, the download is over.
  const bool over = protocols_.m_bFailureReported || Aborted();
  if (!programmed && !over) {
    // No completion answer: the whole firmware once more; its answer decides.
    firmware_.Rewind();
    firmwareRetries_ = 0;
    ShowRetryStatus();
    firmwareError_ = 0;
    hooks.secondPass = true;
    transfer.Run();
    answer_ = protocols_.m_bFailureReported ? -1 : Await({kAnswerProgrammed}, 8000);
  } else if (!programmed) {
    answer_ = -1;
  }
  firmware_.Close();

  if (loaderError_) {
    Log("Receive ERROR sending data Zefra Load Module File");
    ReportFailure();
  }
  if (firmwareError_) {
    Log("Receive ERROR sending data Upgrade firmware file");
    ReportFailure();
  }
  if (answer_ < 0) {
    ReportFailure();
    return 1;
  }
  // Once the user has been told the upgrade failed, nothing more is said to the modem.
  if (protocols_.m_bFailureReported) return 1;

  if (!HasUserAtCommand()) {
    Log("Modem successfully programmed");
    return 0;
  }
  UserCommandStep step;
  step.waitingLine = "Waiting for modem to program and reset...";
  step.pauseMs = 15000;
  step.namesCommand = true;
  step.onAccepted = [this] { Pause(1000); };
  return SendUserAtCommand(step);
}

}  // namespace

int Protocols::RunLoaderDownload() {
  return LoaderDownload(*this, ctx_, link_, validator_).Run();
}

}  // namespace zefra
