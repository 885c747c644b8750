/*
 * Builds the engine's parts in dependency order over its own copy of the context, and starts modem
 * detection over every port or over named COM numbers. Each detection records the named ports for
 * the upgrade run and then hands a probe callback to the shared detection routine.
 */
#include "run/ZefraEngine.h"

#include "discovery/ModemDetection.h"
#include "package/ZefraDoc.h"

namespace zefra {

// Members are built in declaration order, and each gets ctx_, the engine's copy, not the caller's
// ctx; protocols_ exists before run_, whose download lambdas reach it through this.
ZefraEngine::ZefraEngine(const EngineContext& ctx, RunHooks hooks)
    : ctx_(ctx),
      lines_(ctx_),
      link_(ctx_, &lines_),
      validator_(ctx_, link_),
      prober_(ctx_, link_, validator_),
      protocols_(ctx_, link_, validator_, &lines_),
      run_(ctx_, link_, lines_,
           DownloadRoutines{[this] { return protocols_.RunLoaderDownload(); },
                            [this] { return protocols_.RunSingleModemDownload(); },
                            [this] { return protocols_.RunRackDownload(); },
                            [this] { return protocols_.RunBootPromptDownload(); }},
           std::move(hooks)) {
  // The downloads read the run's single-rack-modem flag through this pointer, which lasts as long
  // as the engine, since the engine can be neither copied nor moved.
  protocols_.SetSingleRackModemFlag(&run_.m_bSingleRackModem);
}

void ZefraEngine::BeginDetection() {
  // When no detection will run, the notices are not reset and earlier ones stay.
  if (!ctx_.doc.m_bDetectRequested || ctx_.doc.m_bModemsDetected) return;  // none will run
  link_.Notices().Reset();
  for (const std::string& problem : ctx_.ports.TakeProblems()) link_.Notices().Tell(problem);
}

void ZefraEngine::DetectModems() {
  run_.SetNamedPorts({});
  BeginDetection();
  zefra::DetectModems(ctx_.doc, ctx_.ui, lines_,
                      [this] { return prober_.ProbeModemPorts() ? 1 : 0; });
}

void ZefraEngine::DetectModemsOnPorts(const std::vector<int>& portNumbers) {
  // Probed ports are opened by their names.
  ctx_.doc.m_nPortOpenMode = 3;
  run_.SetNamedPorts(portNumbers);
  BeginDetection();
  zefra::DetectModems(ctx_.doc, ctx_.ui, lines_,
                      [this, portNumbers] { return prober_.ProbeModemPorts(portNumbers) ? 1 : 0; });
}

}  // namespace zefra
