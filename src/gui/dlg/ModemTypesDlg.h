#pragma once
#include <QDialog>

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// The family of a new settings file. Each button writes its family code into the document
// the moment it is clicked, so a Cancel afterwards keeps the last one clicked. No button is
// selected when the dialog opens.
class CModemTypesDlg : public QDialog {
  Q_OBJECT
 public:
  CModemTypesDlg(QWidget* parent, CZefraDoc& doc);
};

}  // namespace zefra::gui
