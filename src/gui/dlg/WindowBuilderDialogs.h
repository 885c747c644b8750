#pragma once
#include "core/BuilderDialogs.h"

class QWidget;

namespace zefra::gui {

// The builder's dialogs as the engine asks for them, shown modally over the main window:
// Modem Types, Options and the two upgrade-file dialogs.
class CWindowBuilderDialogs : public BuilderDialogs {
 public:
  explicit CWindowBuilderDialogs(QWidget* parent) : m_pParent(parent) {}

  DialogResult ChooseModemFamily(int& family) override;
  DialogResult EditOptions(OptionsTexts& texts) override;
  DialogResult ChooseUpgradeFiles(UpgradeFilesRequest& request) override;

 private:
  QWidget* m_pParent;
};

}  // namespace zefra::gui
