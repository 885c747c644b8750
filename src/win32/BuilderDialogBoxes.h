#pragma once
#include <windows.h>

#include "core/BuilderDialogs.h"

namespace zefra::win32 {

class Win32FrontEnd;

// The builder's dialogs in windows: "Modem Types" (138), "Options " (140) and "Select Upgrade
// Files" (134 with the loader module, 137 without), modal over the frame. The engine fills
// them and decides what their answers do.
class BuilderDialogBoxes : public BuilderDialogs {
 public:
  // Each dialog is owned by the window in front (the file dialog, under Options).
  explicit BuilderDialogBoxes(Win32FrontEnd& ui) : m_ui(ui) {}

  DialogResult ChooseModemFamily(int& family) override;
  DialogResult EditOptions(OptionsTexts& texts) override;
  DialogResult ChooseUpgradeFiles(UpgradeFilesRequest& request) override;

 private:
  Win32FrontEnd& m_ui;
};

}  // namespace zefra::win32
