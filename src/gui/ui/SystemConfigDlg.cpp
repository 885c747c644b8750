#include "ui/SystemConfigDlg.h"

#include <QLabel>

#include "ui/DialogUnits.h"

namespace zefra::gui {

CSystemConfigDlg::CSystemConfigDlg() {
  setObjectName(QStringLiteral("SystemConfig139"));
  setWindowTitle(QStringLiteral("Getting System Configuration..."));
  const DialogUnits du(font());
  auto* text =
      new QLabel(QStringLiteral("Reading system configuration information, Please Wait..."), this);
  text->setObjectName(QStringLiteral("Control1010"));
  DialogUnits::PlaceText(text, du.Rect(42, 43, 178, 8));
  DialogUnits::GrowToFit(this, du.Size(262, 95));
}

QString CSystemConfigDlg::Text() const {
  return findChild<QLabel*>(QStringLiteral("Control1010"))->text();
}

}  // namespace zefra::gui
