// zefra-cli upgrade FILE [--port P]... [--yes] [--all-rack | --single-rack]: the upgrade run
// on the console, from a settings file (builder mode) or an upgrade executable.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "CliCommand.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "log/FailureSummary.h"
#include "FileKind.h"
#include "HangupShield.h"
#include "PortArguments.h"
#include "RunRecorder.h"
#include "TerminalText.h"
#include "TraceCheck.h"
#include "core/AppState.h"
#include "core/Platform.h"
#include "log/ResultsLog.h"
#include "package/DocumentFile.h"
#include "package/NamedImages.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"
#include "run/SystemMachine.h"
#include "run/TraceInputs.h"
#include "run/ZefraEngine.h"

namespace zefra::cli {
namespace {

struct Options {
  std::string file;
  std::vector<std::string> ports;
  std::string trace;
  std::string report;
  bool yes = false;
  bool allRack = false;
  bool singleRack = false;
};

void Usage(const std::string& text) { TellError(text); }

// The document command that writes the modem choice into the settings file: the file the
// settings came from, as the program's Save would; an upgrade executable never saves.
void SaveSettingsIfBuilder(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                           const std::string& path) {
  if (app.m_bUpgradeExe) {
    doc.m_bSettingsChanged = 0;
    return;
  }
  doc.m_bSaveFailed = 0;
  const FileFailureMessage cannot{"Could not save rsp file " + path, "File Save Error"};
  if (SaveDocumentFile(doc, app, ui, path, &cannot) != DocFileResult::Ok) doc.m_bSaveFailed = 1;
}

// The run's save of the modem choice: only that field is written, into the file as it is now;
// the rest of the record read at the start would undo what was changed meanwhile (zefra-cli
// set while a question waited).
void SaveModemChoiceIfBuilder(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                              const std::string& path) {
  if (app.m_bUpgradeExe) {
    doc.m_bSettingsChanged = 0;
    return;
  }
  doc.m_bSaveFailed = SaveChosenModem(doc, app, ui, path) == DocFileResult::Ok ? 0 : 1;
  if (!doc.m_bSaveFailed) doc.m_bSettingsChanged = 0;
}

// Initiate Upgrade without its dialogs: the run is marked in progress and the log cleared;
// the settings are saved on request. False when the initiation is withdrawn.
bool InitiateUpgrade(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                     const std::string& path, RunRecorder& record) {
  doc.m_bAbortRequested = 0;
  doc.m_bUpgradeInProgress = 1;
  const std::string title = platform::Utf8FromPath(platform::PathFromUtf8(path).filename());
  doc.m_szExeBaseName = title.substr(0, title.find(".zsp"));
  if (app.m_bUpgradeExe) doc.m_bSettingsChanged = 0;
  ClearLogStorage(doc);
  if (!doc.m_bFilesSelected) {
    // The program asks for the images when the settings have none chosen; the console takes
    // the names the settings hold, as that dialog would offer them.
    if (!TakeNamedImages(doc)) {
      const std::string text =
          "the settings name no image to send; name it with zefra-cli set "
          "(m_strFirmwareFile, and m_strLoadModuleFile for the Tessin family)";
      TellError(text);
      record.Told(text);
      doc.m_bAbortRequested = 1;
      doc.m_bUpgradeInProgress = 0;
      return false;
    }
    SaveSettingsIfBuilder(doc, app, ui, path);
  }
  if (doc.m_bSettingsChanged &&
      ui.MessageBox("Save current Zefra settings?", "Settings Changed", MsgButtons::YesNo,
                    MsgIcon::Question) == MsgAnswer::Yes) {
    doc.m_bSettingsChanged = 0;
    SaveSettingsIfBuilder(doc, app, ui, path);
  }
  if (doc.m_bSaveFailed &&
      ui.MessageBox("Error saving Zefra settings", "Initiate Upgrade", MsgButtons::OkCancel,
                    MsgIcon::Question) == MsgAnswer::Cancel) {
    doc.m_bUpgradeInProgress = 0;
    return false;
  }
  return true;
}

bool IsRackQuestion(const std::string& text) {
  return text.rfind("Upgrade all ", 0) == 0 && text.size() >= 12 &&
         text.compare(text.size() - 12, 12, "rack modems?") == 0;
}

// "" when the report may be written at reportPath; else why not.
std::string WhyReportIsRefused(const std::string& reportPath, const std::string& input,
                               const std::string& tracePath) {
  std::vector<std::string> inputs = FilesReadFrom(input);
  if (!tracePath.empty()) inputs.push_back(tracePath);
  for (const std::string& f : inputs)
    if (SameFile(reportPath, f))
      return "--report names " + f + ", which this command reads or writes; give the report "
             "another name";
  const std::string folder = platform::Utf8FromPath(platform::PathFromUtf8(reportPath).parent_path());
  if (!platform::MayCreateIn(folder))
    return "--report: cannot create files in " + folder + ": " + std::strerror(errno);
  return {};
}

int Upgrade(const Options& o, RunRecorder& record) {
  auto refuse = [&record](const std::string& text, int status) {
    TellError(text);
    record.Told(text);
    return status;
  };
  const bool terminal = ::isatty(STDIN_FILENO) != 0;
  if (!o.yes && !terminal)
    return refuse("no terminal to ask the questions on; answer them with --yes", kExitUsage);

  std::string tracePath;
  if (!TraceSparesInputs(o.trace, o.file, tracePath)) return kExitUsage;
  SystemMachine machine(tracePath);
  if (!o.trace.empty() && !machine.traceError.empty())
    return refuse("--trace " + machine.traceError, kExitFailed);
  std::vector<int> portNumbers;
  std::string problem;
  std::vector<std::string> given;
  if (!ResolvePortArguments(machine.ports.Map(), o.ports, portNumbers, problem, &given))
    return refuse(problem, kExitUsage);
  for (const std::string& g : given) TellError(g);

  const std::string path = AbsolutePath(o.file);
  CZefraDoc doc;
  AppState app;
  if (LooksLikeUpgradeExecutable(path)) {
    app.m_bUpgradeExe = 1;
    app.m_strProgramFile = path;
  }

  ConsoleFrontEnd ui(doc);
  ui.askOnTerminal = !o.yes;
  if (!portNumbers.empty()) ui.firstPort = "COM" + std::to_string(portNumbers.front());
  bool beginDeclined = false;
  bool wholeRack = false;
  ui.answered = [&](const std::string& text, const std::string& caption, MsgAnswer a) {
    if (caption == "Verify Modem Upgrade" && a != MsgAnswer::Yes) beginDeclined = true;
    if (IsRackQuestion(text)) wholeRack = a == MsgAnswer::Yes;
  };
  // The failure report has said that the upgrade failed and whom to call; the outcome box
  // would only say it again. After an abort the person asked for, "Program Aborted" is the
  // outcome: the report's box would be a third closing text (its log lines stay).
  bool failureReported = false;
  ui.omit = [&failureReported, &doc, &record](const std::string& text, const std::string&) {
    record.Told(text);
    if (text.rfind("Failed firmware upgrade\n", 0) == 0) {
      failureReported = true;
      return doc.m_bAbortRequested != 0;
    }
    return failureReported && text == "Firmware upgrade failed";
  };
  ui.presetAnswer = [&o](const std::string& text, const std::string&) -> std::optional<MsgAnswer> {
    if (IsRackQuestion(text) && (o.allRack || o.singleRack))
      return o.allRack ? MsgAnswer::Yes : MsgAnswer::No;
    if (o.yes) return MsgAnswer::Yes;
    return std::nullopt;
  };

  EngineContext ctx{doc, app, ui, machine.clock, machine.ports, *machine.telephony};
  ZefraEngine engine(ctx, RunHooks{[&] { SaveModemChoiceIfBuilder(doc, app, ui, path); },
                                   // The command ends with the run.
                                   [] {}});
  UpgradeTrail& trail = engine.Context().trail;
  record.Watch(doc, app, trail, machine.ports.Map());
  // Whichever way the command ends, the report takes what the run's objects say first.
  struct CaptureAtEnd {
    RunRecorder& record;
    ~CaptureAtEnd() { record.Capture(); }
  } capture{record};

  // Ctrl-C is the close request: during a run it asks to abort; before, it stops the command.
  // SIGTERM, a service manager's stop, is the abort already confirmed.
  bool interrupted = false;
  ui.CatchInterrupts([&] {
    if (doc.m_bUpgradeInProgress) {
      if (ui.Terminated()) {
        engine.Run().AbortByUser();
        interrupted = true;
      } else if (engine.Run().ConfirmAbortRequest()) {
        interrupted = true;
      }
    } else {
      interrupted = true;
      doc.m_bAbortRequested = 1;
    }
  });
  auto interruptStatus = [&ui] { return ui.Terminated() ? kExitTerminated : kExitInterrupted; };

  if (OpenDocumentFile(doc, app, ui, path) != DocFileResult::Ok) {
    TellFileKind(o.file, path, FileUse::SettingsOrPackage);
    return kExitFailed;
  }
  record.SettingsRead();
  if (doc.m_nModemFamily == kFamilyCalvent && o.allRack && !doc.m_bUpgradeAllRackModems)
    return refuse("--all-rack: these settings do not offer to upgrade all rack modems "
                  "(m_bUpgradeAllRackModems is 0)",
                  kExitUsage);

  if (portNumbers.empty())
    engine.DetectModems();
  else
    engine.DetectModemsOnPorts(portNumbers);
  if (interrupted) return interruptStatus();
  // "No modems found" has been told; the run would only tell it again.
  if (!doc.m_bModemsDetected) return kExitFailed;

  if (!InitiateUpgrade(doc, app, ui, path, record)) return kExitFailed;
  trail = {};
  record.RunBegins();
  engine.Run().OnRunUpgrade();
  record.RunEnds(wholeRack, ui.ImagePasses());
  if (doc.m_bUpgradePassed) return kExitOk;
  // The log says it step by step; the last line says where it ended and what the modem said.
  if (doc.m_bUpgradeDone && doc.m_strOutcome == "Firmware upgrade failed") {
    const std::string where = FailureSummary(
        trail, [&](const std::string& port) { return machine.ports.Map().DeviceOf(port); });
    if (!where.empty()) TellError(TerminalText(where));
  }
  if (ui.ModemChoiceRefused()) return kExitUsage;
  // A Ctrl-C that ended a question (the confirmation, the modem choice) ends the command too.
  if (interrupted || (ui.Interrupted() && !doc.m_bUpgradeDone)) return interruptStatus();
  if (beginDeclined) return refuse("Upgrade cancelled", kExitFailed);
  return kExitFailed;
}

int UpgradeWithReport(const Options& o) {
  // A terminal or reader that goes away must not end an upgrade half-way through an image.
  HangupShield keepRunning;
  const std::string input = AbsolutePath(o.file);
  std::string reportPath;
  if (!o.report.empty()) {
    reportPath = AbsolutePath(o.report);
    std::string tracePath;
    const std::string givenTrace =
        o.trace.empty() ? SystemMachine::TracePathFromEnvironment() : o.trace;
    if (!givenTrace.empty()) tracePath = AbsolutePath(givenTrace);
    const std::string why = WhyReportIsRefused(reportPath, input, tracePath);
    if (!why.empty()) {
      TellError(why);
      return kExitUsage;
    }
  }
  RunRecorder record(reportPath, input);
  return record.Finish(Upgrade(o, record));
}

Registrar reg{{"upgrade", [](CLI::App& app) {
                 auto o = std::make_shared<Options>();
                 app.description(
                     "Upgrade a modem's firmware from a settings file or an upgrade executable");
                 app.add_option("FILE", o->file, "settings file (.zsp) or upgrade executable")
                     ->required();
                 app.add_option("--port", o->ports,
                                "probe only this port (COMn or a device path); repeatable, the "
                                "modem on the first one is upgraded")
                     ->type_name("PORT");
                 app.add_option("--trace", o->trace,
                                "write every byte sent and received, with the port events, "
                                "to this file (as ZEFRA_TRACE does)")
                     ->type_name("FILE");
                 app.add_flag("--yes", o->yes, "answer Yes to every question");
                 auto* all = app.add_flag("--all-rack", o->allRack,
                                          "Calvent rack: upgrade all rack modems");
                 auto* single = app.add_flag("--single-rack", o->singleRack,
                                             "Calvent rack: upgrade one rack modem");
                 all->excludes(single);
                 app.add_option("--report", o->report,
                                "write what the run did to this file as one JSON document "
                                "when it ends, whatever the outcome (see docs/run-report.md)")
                     ->type_name("FILE");
                 return [o]() { return UpgradeWithReport(*o); };
               }}};

}  // namespace
}  // namespace zefra::cli
