#pragma once
#include "run/UpgradeCommands.h"

namespace zefra::win32 {

class MainFrame;
struct CommandState;

// The commands of the frame. Both modes: Upgrade with its update handler (the detection a
// loaded record asks for, the run posted once per initiation), the automatic start in the
// update handler of File Open, Detect Modems, the results and extraction commands, the
// dialogs' commands, the enabling rules, the run's hooks and the close request. Builder mode
// adds the document commands of the engine: New, Open, Save, Save As, Select Upgrade Files,
// Build Executable File, Extract Source Files EXE, the recent files and dropped files.
class FrameCommands {
 public:
  explicit FrameCommands(MainFrame& frame);
  ~FrameCommands();
  FrameCommands(const FrameCommands&) = delete;
  FrameCommands& operator=(const FrameCommands&) = delete;

  void OnSaveResults();
  // The close request of the window: false keeps it open.
  bool OnClose();

 private:
  void Install();
  void InstallBuilder();

  MainFrame& m_frame;
  int m_bRunPosted = 0;  // the run message went out for the current initiation
  UpgradeCommands m_upgrade;
};

}  // namespace zefra::win32
