/*
 * Turns each request from the engine into a modal dialog and maps the dialog's exit code to Ok or
 * Cancel.
 */
#include "dlg/WindowBuilderDialogs.h"

#include <QApplication>

#include "dlg/FirmwareFileDlg.h"
#include "dlg/ModemTypesDlg.h"
#include "dlg/OptionsDlg.h"
#include "dlg/UpgradeFilesDlg.h"

namespace zefra::gui {
namespace {

DialogResult ResultOf(int code) {
  return code == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
}

// A dialog opened from another one (Options from the file dialog) belongs to that one.
QWidget* OwnerOf(QWidget* parent) {
  // When Options is opened from inside the file dialog, that dialog is the active modal widget, so
  // the new dialog stacks over it and does not open behind it.
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : parent;
}

}  // namespace

DialogResult CWindowBuilderDialogs::ChooseModemFamily(int& family) {
  // The dialog edits a copy, so the caller's family changes only on OK.
  int clicked = family;
  CModemTypesDlg dlg(OwnerOf(m_pParent), clicked);
  const DialogResult result = ResultOf(dlg.exec());
  if (result == DialogResult::Ok) family = clicked;
  return result;
}

DialogResult CWindowBuilderDialogs::EditOptions(OptionsTexts& texts) {
  COptionsDlg dlg(OwnerOf(m_pParent), texts);
  return ResultOf(dlg.exec());
}

DialogResult CWindowBuilderDialogs::ChooseUpgradeFiles(UpgradeFilesRequest& request) {
  // A request with a loader gets the two-list dialog; any other request gets the firmware-only
  // one.
  if (request.withLoader) {
    CUpgradeFilesDlg dlg(OwnerOf(m_pParent), request);
    return ResultOf(dlg.exec());
  }
  CFirmwareFileDlg dlg(OwnerOf(m_pParent), request);
  return ResultOf(dlg.exec());
}

}  // namespace zefra::gui
