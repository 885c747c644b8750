#include "run/UpgradeRun.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemSelection.h"
#include "log/FailureSummary.h"
#include "package/ZefraDoc.h"
#include "run/UpgradeImageCheck.h"
#include "serial/SerialLink.h"
#include "serial/SerialPort.h"
#include "serial/SerialPortFactory.h"

namespace zefra {
namespace {

const char* const kNoModems = "No modems found on system, Check power and cables";
const char* const kDetectionStopped =
    "Modem detection was stopped before a modem was found. Use Detect Modems to search again.";
const char* const kAbortedLine = "ABORTED: Firmware upgrade aborted...";

// A family without a routine wired in cannot have been programmed.
int Call(const std::function<int()>& routine) { return routine ? routine() : 1; }

}  // namespace

UpgradeRun::UpgradeRun(EngineContext& ctx, SerialLink& link, LineDiscovery& lines,
                       DownloadRoutines downloads, RunHooks hooks)
    : ctx_(ctx),
      link_(link),
      lines_(lines),
      downloads_(std::move(downloads)),
      hooks_(std::move(hooks)) {}

void UpgradeRun::OnRunUpgrade() {
  CZefraDoc& doc = ctx_.doc;
  FrontEnd& ui = ctx_.ui;

  // An upgrade executable whose package did not read whole has nothing to send.
  if (ctx_.app.m_bUpgradeExe && !doc.m_bPackageValid) return;

  const int portOpenMode = doc.m_nPortOpenMode;
  m_bSingleRackModem = 0;
  link_.m_bQuietReopen = 0;
  doc.m_bUpgradePassed = 0;
  doc.m_bUpgradeDone = 0;
  doc.m_bUpgradeAborted = 0;
  doc.m_bUserAborted = 0;
  doc.m_bAbortRequested = 0;
  doc.m_hLine = 0;
  doc.m_hCall = 0;
  doc.m_bLineOpen = 0;
  m_anParkedPort.fill(0);
  ctx_.trail = {};

  if (!doc.m_bModemsDetected) {
    // A stopped probe says nothing about the modems present.
    StandardMessage(ui, doc.m_bProbeStopped ? kDetectionStopped : kNoModems);
    doc.m_bUpgradeInProgress = 0;
    doc.m_bAbortRequested = 0;
    ui.AppendLogLine("ABORTED: Korvo firmware upgrade aborted...");
    if ((m_bExitRequested || ctx_.app.m_bAutoExit) && hooks_.OnClose) hooks_.OnClose();
    return;
  }

  // A damaged image is refused before anything is asked or sent.
  if (!CheckUpgradeImages(doc, ctx_.app, ui)) {
    EndRun();
    return;
  }

  if (!doc.m_strUpgradeMessage.empty()) StandardMessage(ui, doc.m_strUpgradeMessage);
  if (!doc.m_strWarningMessage.empty()) StandardMessage(ui, doc.m_strWarningMessage);

  const MsgAnswer begin =
      ui.MessageBox("Begin " + doc.m_strProductName +
                        " upgrade?\nWARNING: Do not interrupt upgrade process!",
                    "Verify Modem Upgrade", MsgButtons::YesNo, MsgIcon::Question);
  if (begin != MsgAnswer::Yes) {
    EndRun();
    return;
  }

  BuildSelectPrompt();
  doc.m_bModemChosen = ChooseModem();

  int result = 1;
  if (!doc.m_bModemChosen) {
    doc.m_bAbortRequested = 1;
  } else {
    if (!m_bSingleRackModem && hooks_.SaveSettingsIfBuilder) hooks_.SaveSettingsIfBuilder();
    if (doc.m_nModemFamily == kFamilyCalvent) {
      bool ended = false;
      result = RunRack(ended);
      if (ended) return;
    } else {
      result = RunDownload();
    }
  }

  // The work the question could stop is over: the outcome box must not sit under it.
  WithdrawAbortQuestion();
  if (m_bSingleRackModem) {
    doc.m_nModemFamily = kFamilyCalvent;
    doc.m_nPortOpenMode = portOpenMode;
    ReleasePortAndLine();
  }

  if (doc.m_bAbortRequested) {
    doc.m_bUpgradeAborted = 1;
    doc.m_strOutcome = "Program Aborted";
  } else if (result != 0) {
    doc.m_strOutcome = "Firmware upgrade failed";
    // Which step went silent or what the modem said, in one line after the steps.
    std::string summary = FailureSummary(
        ctx_.trail, [this](const std::string& port) { return ctx_.ports.ShownDeviceOf(port); });
    if (!summary.empty()) {
      summary[0] = 'T';
      ui.AppendFailureSummary(summary);
    }
  } else {
    doc.m_bUpgradePassed = 1;
    doc.m_strOutcome = "Firmware upgrade successful";
    if (doc.m_nModemFamily == kFamilyCalvent)
      doc.m_strOutcome += "\nPlease reset rack by turning power OFF and back ON!";
  }

  doc.m_bUpgradeDone = 1;
  ReleasePortAndLine();

  if (doc.m_bAbortRequested) ui.AppendLogLine(kAbortedLine);
  // The status line shows the outcome while its box is up.
  ui.UpdateStatusLine();
  ShowOutcome();

  EndRun();
}

void UpgradeRun::ShowOutcome() {
  // The box says what happened by its icon too; an abort is neither success nor failure.
  const CZefraDoc& doc = ctx_.doc;
  const MsgIcon icon = doc.m_bUpgradeAborted  ? MsgIcon::Exclamation
                       : doc.m_bUpgradePassed ? MsgIcon::Information
                                              : MsgIcon::Stop;
  ctx_.ui.MessageBox(doc.m_strOutcome, "Zefra", MsgButtons::Ok, icon);
}

void UpgradeRun::BuildSelectPrompt() {
  CZefraDoc& doc = ctx_.doc;
  const std::string& product = doc.m_strProductName;
  std::string prompt;
  if (doc.m_bModemChosen)
    prompt = product.empty() ? "Verify selected modem" : "Verify selected " + product + " modem";
  else
    prompt = product.empty() ? "Select a modem" : "Select " + product + " modem";
  doc.m_strSelectCaption = prompt;
  doc.m_strSelectPrompt = prompt;
}

int UpgradeRun::ChooseModem() {
  CZefraDoc& doc = ctx_.doc;
  if (doc.m_nModemFamily != kFamilyCalvent) return SelectModemForUpgrade(doc, ctx_.ui);

  const std::string& product = doc.m_strProductName;
  if (doc.m_bUpgradeAllRackModems) {
    const std::string question = product.empty()
                                     ? "Upgrade all rack modems?"
                                     : "Upgrade all " + product + " rack modems?";
    if (ctx_.ui.MessageBox(question, "Zefra", MsgButtons::YesNo, MsgIcon::Question) ==
        MsgAnswer::Yes)
      return 1;
  }
  // One rack modem, reached by its port name and programmed as a Veloma modem.
  const std::string prompt =
      product.empty() ? "Select a rack modem" : "Select " + product + " rack modem";
  doc.m_strSelectCaption = prompt;
  doc.m_strSelectPrompt = prompt;
  doc.m_nPortOpenMode = 3;
  const int chosen = SelectModemForUpgrade(doc, ctx_.ui);
  m_bSingleRackModem = 1;
  doc.m_nModemFamily = kFamilyVeloma;
  return chosen;
}

int UpgradeRun::RunDownload() {
  const std::function<int()>* routine = nullptr;
  switch (ctx_.doc.m_nModemFamily) {
    case kFamilyTessin:
      routine = &downloads_.RunLoaderDownload;
      break;
    case kFamilyVeloma:
    case kFamilyPcCard:
      routine = &downloads_.RunSingleModemDownload;
      break;
    case kFamilyPramond:
      routine = &downloads_.RunBootPromptDownload;
      break;
    default:
      // A family code no settings should hold: nothing was programmed.
      return 1;
  }
  link_.OpenModemPort();
  if (SetUpAborted()) return 1;
  return Call(*routine);
}

bool UpgradeRun::SetUpAborted() const {
  // The set-up told the person why ("Unable to auto baud modem" and the like); a port it
  // left open must not carry a download.
  return ctx_.doc.m_bAbortRequested != 0;
}

int UpgradeRun::RunRack(bool& ended) {
  CZefraDoc& doc = ctx_.doc;
  if (!doc.m_bRackModemsPresent) {
    WithdrawAbortQuestion();
    StandardMessage(ctx_.ui, kNoModems);
    doc.m_bUpgradeInProgress = 0;
    doc.m_bAbortRequested = 0;
    ctx_.ui.AppendLogLine(kAbortedLine);
    ended = true;
    return 1;
  }
  const int portCount = doc.m_nPortCount;
  LeaveOutNamedPortsWithoutRackModem();
  ParkNonRackPorts();
  link_.OpenModemPort();
  const int result = SetUpAborted() ? 1 : Call(downloads_.RunRackDownload);
  UnparkPorts();
  // Entries made only to report a named port are not modems found.
  for (int i = std::max(portCount, 0); i < std::min(doc.m_nPortCount, kMaxPorts); ++i) {
    doc.m_anPortActive[i] = 0;
    doc.m_anPortSaved[i] = 0;
    doc.m_astrPortNames[i].clear();
    doc.m_astrLineNames[i].clear();
  }
  doc.m_nPortCount = portCount;
  return result;
}

void UpgradeRun::LeaveOutNamedPortsWithoutRackModem() {
  // A named port is a modem the person expects upgraded: one that did not identify as a rack
  // modem is never programmed, and must not pass for a success. It starts the run dropped
  // out, so that the port report names it.
  CZefraDoc& doc = ctx_.doc;
  for (const int n : namedPorts_) {
    const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
    int k = 0;
    while (k < count && doc.m_anPortActive[k] != n) ++k;
    if (k < count && doc.m_abRackPort[k]) continue;
    const std::string name = "COM" + std::to_string(n);
    ctx_.ui.AppendLogLine(name + ": no Calvent rack modem answered; it is left out");
    if (k == count) {
      // Nothing answered there: an entry of its own, named by the port.
      if (count == kMaxPorts) continue;
      doc.m_nPortCount = count + 1;
      doc.m_astrPortNames[k] = name;
      doc.m_astrLineNames[k] = name;
      doc.m_abRackPort[k] = 0;
    }
    doc.m_anPortSaved[k] = n;
    doc.m_anPortActive[k] = 0;
    PortTrail where;
    where.port = name;
    where.portFault = "no Calvent rack modem answered there";
    ctx_.trail.dropped.push_back(std::move(where));
  }
}

void UpgradeRun::ParkNonRackPorts() {
  CZefraDoc& doc = ctx_.doc;
  const int count = std::clamp(doc.m_nPortCount, 0, static_cast<int>(m_anParkedPort.size()));
  for (int i = 0; i < count; ++i) {
    if (doc.m_abRackPort[i] || !doc.m_anPortActive[i]) continue;
    m_anParkedPort[i] = doc.m_anPortActive[i];
    doc.m_anPortActive[i] = 0;
  }
}

void UpgradeRun::UnparkPorts() {
  CZefraDoc& doc = ctx_.doc;
  const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
  for (int i = 0; i < count; ++i) {
    if (doc.m_anPortActive[i] || doc.m_anPortSaved[i]) {
      if (PortHandle& h = doc.m_ahRackPort[i]) {
        h->CloseHandle();
        h.reset();
      }
      if (doc.m_anPortSaved[i]) {
        doc.m_anPortActive[i] = doc.m_anPortSaved[i];
        doc.m_anPortSaved[i] = 0;
      }
    }
    if (!doc.m_abRackPort[i] && i < static_cast<int>(m_anParkedPort.size()) &&
        m_anParkedPort[i])
      doc.m_anPortActive[i] = m_anParkedPort[i];
  }
  // The run's port was one of the rack ports just closed.
  doc.m_hPort.reset();
  doc.m_bPortOpen = 0;
}

void UpgradeRun::EndRun() {
  CZefraDoc& doc = ctx_.doc;
  WithdrawAbortQuestion();
  doc.m_bUpgradeInProgress = 0;
  doc.m_bAbortRequested = 0;
  ctx_.ui.SetWaitCursor(false);
  ctx_.ui.UpdateStatusLine();
  if ((m_bExitRequested || ctx_.app.m_bAutoExit) && hooks_.OnClose) hooks_.OnClose();
}

void UpgradeRun::ReleasePortAndLine() {
  CZefraDoc& doc = ctx_.doc;
  if (doc.m_bPortOpen && !link_.CloseModemPort()) {
    // The port would not close; it is given up all the same, so no later run finds it.
    doc.m_hPort.reset();
  }
  doc.m_bPortOpen = 0;
  // Only a line that lent its open port is still held; one that named its port was handed
  // back at once.
  if (doc.m_bLineOpen && !doc.m_bWin98OrNT) lines_.ReleaseLine();
}

bool UpgradeRun::ConfirmAbortRequest() {
  if (ctx_.ui.MessageBox("Abort firmware upgrade, and exit?", "Abort Upgrade",
                         MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
    return false;
  AbortByUser();
  return true;
}

void UpgradeRun::AskAbortQuestion() {
  if (abortQuestionOpen_) return;
  abortQuestionOpen_ = true;
  ctx_.ui.AskWithoutWaiting("Abort firmware upgrade, and exit?", "Abort Upgrade",
                            MsgButtons::YesNo, MsgIcon::Question, [this](MsgAnswer answer) {
                              abortQuestionOpen_ = false;
                              // An answer given as the run ended comes too late to abort it.
                              if (answer == MsgAnswer::Yes && ctx_.doc.m_bUpgradeInProgress)
                                AbortByUser();
                            });
}

void UpgradeRun::WithdrawAbortQuestion() {
  if (!abortQuestionOpen_) return;
  abortQuestionOpen_ = false;
  ctx_.ui.WithdrawQuestion();
}

void UpgradeRun::AbortByUser() {
  CZefraDoc& doc = ctx_.doc;
  ctx_.ui.ShowStatusText("ABORT: User aborted firware upgrade before completion.");
  ctx_.ui.AppendLogLine("Processing user abort request, please wait...");
  doc.m_bUpgradeInProgress = 0;
  doc.m_bUserAborted = 1;
  m_bExitRequested = 1;
  doc.m_bAbortRequested = 1;
}

}  // namespace zefra
