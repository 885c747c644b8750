#pragma once
#include <windows.h>

#include <functional>

#include "core/BuilderDialogs.h"

namespace zefra {
class FrontEnd;
}

namespace zefra::win32 {

// The builder's dialogs in windows: "Modem Types" (138), "Options " (140) and "Select Upgrade
// Files" (134 with the loader module, 137 without), modal over the frame. The engine fills
// them and decides what their answers do.
class BuilderDialogBoxes : public BuilderDialogs {
 public:
  // Each dialog is owned by the window `owner` names when it opens: the window in front (the
  // file dialog, under Options). The boxes a dialog shows go through `ui`.
  BuilderDialogBoxes(FrontEnd& ui, std::function<HWND()> owner)
      : m_ui(ui), m_owner(std::move(owner)) {}

  DialogResult ChooseModemFamily(int& family) override;
  DialogResult EditOptions(OptionsTexts& texts) override;
  DialogResult ChooseUpgradeFiles(UpgradeFilesRequest& request) override;

 private:
  FrontEnd& m_ui;
  std::function<HWND()> m_owner;
};

}  // namespace zefra::win32
