/*
 * Builds the About box. The application icon, at 32 by 32 pixels, spans the first three rows; the
 * version line and two fixed labels sit beside it; the brand notice runs under them across two
 * columns; and OK stands at the right.
 */
#include "dlg/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/AboutText.h"
#include "dlg/DialogSupport.h"

namespace zefra::gui {

const char* const CAboutDlg::kNoticePrefix = kAboutNoticePrefix;

CAboutDlg::CAboutDlg(QWidget* parent, const std::string& brandName) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  // A read-only, frameless line edit shows the notice as text that can still be selected and
  // copied; its minimum width is the text's advance plus 12 pixels, so the whole notice stays
  // visible.
  auto* notice = new QLineEdit(FromBytes(AboutNotice(brandName)), this);
  notice->setObjectName(QStringLiteral("1015"));
  notice->setReadOnly(true);
  notice->setFrame(false);
  notice->setMinimumWidth(notice->fontMetrics().horizontalAdvance(notice->text()) + 12);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  // The release this build is: "Version 2.15" is zefra --version's 2.15.0.
  layout->addWidget(new QLabel(QString::fromLatin1(AboutVersionLine().c_str()), this), 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Firmware"), this), 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Upgrade"), this), 2, 1);
  layout->addWidget(notice, 3, 0, 1, 2);
  layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
}

}  // namespace zefra::gui
