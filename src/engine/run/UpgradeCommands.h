#pragma once
#include <functional>
#include <string>

namespace zefra {

class ZefraEngine;

// What Initiate Upgrade needs of the window it runs in.
struct InitiateHooks {
  std::function<void()> ClearLog;        // the view empties the log and resets
  std::function<void()> PostRunUpgrade;  // queues the run message to the frame
  // The document commands of the builder: the choice of the images, the save of the settings
  // and the offer to save changed settings ("Save current Zefra settings?"). A program
  // without them withdraws an initiation that has no images.
  std::function<void()> SelectUpgradeFiles;
  std::function<void()> SaveSettingsIfBuilder;
  std::function<void(const char* question)> OfferSave;
};

// Initiate Upgrade and the two update handlers that do work for a window front end: the one
// of Upgrade runs the detection a loaded record asks for and posts the run once per
// initiation; the one of File Open makes the automatic start once discovery has run.
// runPosted is the front end's mark that the run message went out for this initiation.
class UpgradeCommands {
 public:
  UpgradeCommands(ZefraEngine& engine, int& runPosted, InitiateHooks hooks)
      : m_engine(engine), m_bRunPosted(runPosted), m_hooks(std::move(hooks)) {}

  // documentTitle: the window's document title, the results file's default name.
  void OnInitiateUpgrade(const std::string& documentTitle);
  // The enabled state of Upgrade. Nothing starts while the print preview is shown.
  bool OnUpdateInitiateUpgrade(bool previewActive);
  // The enabled state of File Open; the status line is refreshed.
  bool OnUpdateFileOpen(const std::string& documentTitle);
  void OnDetectModems();

 private:
  ZefraEngine& m_engine;
  int& m_bRunPosted;
  InitiateHooks m_hooks;
};

}  // namespace zefra
