#pragma once
#include <QDialog>

namespace zefra::gui {

// The family of a new settings file ("Modem Types", template 138). Each button writes its
// family code into `family` the moment it is clicked. No button is selected when the dialog
// opens, and OK waits for one.
class CModemTypesDlg : public QDialog {
  Q_OBJECT
 public:
  CModemTypesDlg(QWidget* parent, int& family);
};

}  // namespace zefra::gui
