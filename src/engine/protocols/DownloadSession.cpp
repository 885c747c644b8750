/*
 * Shared steps of the download dialogues. A session begins by clearing the failure flag and
 * needing an open port and an accepted modem. It opens its image either as a piece of the running
 * upgrade executable, at offsets from the package sizes, or as a file beside the settings. It
 * talks to the modem by send and await with a countdown, then ends with EndImage and the optional
 * user AT command. Failures go through Protocols and leave m_bFailureReported set, which
 * SuccessUnlessReported turns into a result of 1.
 */
#include "protocols/DownloadSession.h"

#include <vector>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/ModemValidator.h"
#include "package/FileNames.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"
#include "protocols/ImageFile.h"
#include "protocols/Protocols.h"
#include "protocols/WaitCountdown.h"
#include "serial/ModemResponse.h"
#include "serial/SerialLink.h"

namespace zefra {

const char* const kCmdFactoryReset = "at&f\r\n";
const char* const kCmdFactoryResetUpper = "AT&f\r\n";
const char* const kAnswerOk = "OK\r\n";

namespace {
// Long enough for the line end to go out and the modem's word on the piece to come back.
constexpr uint32_t kCutLineSettleMs = 250;
}  // namespace

DownloadSession::DownloadSession(Protocols& protocols, EngineContext& ctx, SerialLink& link)
    : protocols_(protocols), ctx_(ctx), doc_(ctx.doc), link_(link), progress_(ctx.ui, ctx.doc.m_strProductName) {}

bool DownloadSession::Begin(ModemValidator* validator) {
  // Cleared first, so a failure of an earlier run does not make this one end with 1.
  protocols_.m_bFailureReported = 0;
  if (!doc_.m_bPortOpen) return false;
  if (validator && validator->ValidateModem() == 0) return false;
  return true;
}

bool DownloadSession::OpenImage(ImageFile& image, ImagePiece piece) {
  const bool module = piece == ImagePiece::LoadModule;
  std::string path;
  ImageFile::OpenStatus status;
  if (ctx_.app.m_bUpgradeExe) {
    path = ctx_.app.m_strProgramFile;
    // For Tessin the loader module and its block lie before the firmware; for the other families
    // the firmware follows the settings block.
    const uint64_t offset = module ? LoadModuleOffset(doc_)
                                   : FirmwareOffset(doc_, doc_.m_nModemFamily == kFamilyTessin);
    status = image.OpenPiece(path, offset, module ? doc_.m_nLoadModuleSize : doc_.m_nFirmwareSize);
    image.SetName((module ? doc_.m_strLoadModuleFile : doc_.m_strFirmwareFile) + " in " +
                  image.Name());
  } else {
    // A plain build reads the named file from the settings directory instead.
    path = ImagePathOf(module ? doc_.m_strLoadModuleFile : doc_.m_strFirmwareFile,
                       doc_.m_szSettingsDir);
    status = image.OpenWhole(path);
  }
  if (status == ImageFile::OpenStatus::Ok) return true;

  const std::string text = "Could not open file " + path;
  ctx_.ui.MessageBox(text, "File Open Error", MsgButtons::Ok, MsgIcon::Exclamation);
  Log(text);
  if (status == ImageFile::OpenStatus::TooShort)
    Log("The program file ends before its " +
        std::string(module ? "loader module" : "firmware") + " does");
  return false;
}

void DownloadSession::Log(const std::string& line) { ctx_.ui.AppendLogLine(line); }

bool DownloadSession::Send(const std::string& bytes) { return link_.WriteToModem(bytes); }

int DownloadSession::Await(std::initializer_list<const char*> answers, double timeoutMs) {
  std::vector<ModemResponse> expected;
  for (const char* a : answers) expected.emplace_back(a);
  // The answer the dialogue goes on with is the first; the others end it early.
  WaitCountdown countdown(link_, progress_, WaitCountdown::Describe(*answers.begin()), timeoutMs);
  // Callers take the result as the index of the answer heard, negative on timeout or abort: after
  // Await({kAnswerOk, kAnswerPromptBare}) a 0 means command mode and a 1 means the monitor's
  // prompt. The countdown lives for the whole wait.
  return link_.WaitForResponse(expected, timeoutMs);
}

int DownloadSession::AskAndAwait(const std::string& command, const char* answer,
                                 double timeoutMs) {
  // Anything already buffered would otherwise be matched as the reply to this command.
  link_.DiscardInput();
  return SendAndAwait(command, answer, timeoutMs);
}

// Ends a line cut off mid-send, so the modem's complaint about it is thrown away rather than read
// as the next answer.
void DownloadSession::EndCutLine() {
  Send("\r\n");
  Pause(kCutLineSettleMs);
  link_.DiscardInput();
}

void DownloadSession::Pause(uint32_t ms, const char* what) {
  WaitCountdown countdown(link_, progress_, what, ms);
  link_.DelayWithMessages(ms);
}

void DownloadSession::ReportFailure() { protocols_.ReportUpgradeFailure(); }

bool DownloadSession::Aborted() const { return doc_.m_bAbortRequested != 0; }

int DownloadSession::SuccessUnlessReported() const {
  return protocols_.m_bFailureReported ? 1 : 0;
}

void DownloadSession::CreateProgressWindow() {
  // A missing progress window only draws a message; the session goes on.
  if (!progress_.Create()) StandardMessage(ctx_.ui, "Could not create progress dialog box");
}

void DownloadSession::ShowStatus(const std::string& text) {
  doc_.m_strStatusText = text;
  progress_.SetStatusText(text);
}

void DownloadSession::ResetBar(int upper) {
  progress_.SetBarRange(0, upper);
  progress_.SetBarStep(1);
  progress_.SetBarPosition(0);
}

bool DownloadSession::EndImage(ImageFile& image, int sendError, int result) {
  image.Close();
  // A send error is logged and reported, but whether the caller goes on depends on result alone;
  // SuccessUnlessReported still yields 1 afterwards.
  if (sendError) {
    Log("Received ERROR sending firmware upgrade file");
    ReportFailure();
  }
  if (result < 0) {
    ReportFailure();
    return false;
  }
  return true;
}

void DownloadSession::AnnounceFirmware(const char* receiver) {
  const std::string text = "Sending new firmware " + doc_.m_strFirmwareFile + " to " + receiver;
  Log(text);
  ShowStatus(text);
  ResetBar(100);
}

void DownloadSession::ShowRetryStatus() {
  // The prefix accumulates: a second retry shows "Retry: Retry: ...".
  doc_.m_strStatusText = "Retry: " + doc_.m_strStatusText;
  Log(doc_.m_strStatusText);
  progress_.SetStatusText(doc_.m_strStatusText);
  ResetBar(100);
}

bool DownloadSession::HasUserAtCommand() const {
  const std::string& cmd = doc_.m_strUserAtCommand;
  // Only "AT" or "at" counts, anywhere in the text; an empty or "At..." command sends nothing.
  return cmd.find("AT") != std::string::npos || cmd.find("at") != std::string::npos;
}

int DownloadSession::SendUserAtCommand(const UserCommandStep& step) {
  const std::string& cmd = doc_.m_strUserAtCommand;
  if (step.waitingLine) Log(step.waitingLine);
  // The order of steps is waiting line, hook, pause, abort check, command, accepted hook. An abort
  // during the pause reports failure without sending the command.
  if (!Aborted() && step.beforePause) step.beforePause();
  Pause(step.pauseMs, "the modem to reset");
  if (Aborted()) {
    ReportFailure();
    return 1;
  }
  Log(step.namesCommand ? "Sending User AT command " + cmd : "Sending User AT command");
  // The stored command has no line end; the CRLF is added here.
  if (AskAndAwait(cmd + "\r\n", kAnswerOk, 8000) < 0) {
    if (!Aborted()) Log("Modem failed user AT command");
    ReportFailure();
    return 1;
  }
  if (step.onAccepted) step.onAccepted();
  Log("Modem accepted User AT command");
  Log(step.successLine);
  return SuccessUnlessReported();
}

}  // namespace zefra
