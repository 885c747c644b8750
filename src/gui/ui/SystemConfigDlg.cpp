#include "ui/SystemConfigDlg.h"

#include <QLabel>

#include "ui/DialogUnits.h"

namespace zefra::gui {

CSystemConfigDlg::CSystemConfigDlg() {
  setObjectName(QStringLiteral("SystemConfig139"));
  setWindowTitle(QStringLiteral("Getting System Configuration..."));
  const DialogUnits du(font());
  setFixedSize(du.Size(262, 95));
  auto* text =
      new QLabel(QStringLiteral("Reading system configuration information, Please Wait..."), this);
  text->setObjectName(QStringLiteral("Control1010"));
  text->setGeometry(du.Rect(42, 43, 178, 8));
}

QString CSystemConfigDlg::Text() const {
  return findChild<QLabel*>(QStringLiteral("Control1010"))->text();
}

}  // namespace zefra::gui
