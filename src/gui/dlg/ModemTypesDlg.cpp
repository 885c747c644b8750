/*
 * Shows the five modem families as radio buttons in one group; a click writes that family's code
 * straight into the caller's int and enables OK.
 */
#include "dlg/ModemTypesDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "package/ZefraDoc.h"

namespace zefra::gui {

CModemTypesDlg::CModemTypesDlg(QWidget* parent, int& family) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Modem Types"));
  auto* group = new QGroupBox(QStringLiteral("Select Modem Type"), this);
  group->setObjectName(QStringLiteral("1008"));
  auto* groupLayout = new QVBoxLayout(group);
  struct Row {
    const char* id;
    const char* text;
    int family;
  };
  // The buttons are created before the rows so that each row's lambda can capture the OK pointer.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // No family is chosen when the dialog opens, and OK must not make one up.
  ok->setEnabled(false);
  for (const Row& row : {Row{"1004", "Tessin", kFamilyTessin}, Row{"1005", "Veloma", kFamilyVeloma},
                         Row{"1009", "PC Card Veloma", kFamilyPcCard},
                         Row{"1007", "Calvent Rack", kFamilyCalvent},
                         Row{"1010", "Pramond 56k (X2)", kFamilyPramond}}) {
    // Because all the buttons share the group box as parent, they are mutually exclusive.
    auto* button = new QRadioButton(QString::fromLatin1(row.text), group);
    button->setObjectName(QString::fromLatin1(row.id));
    const int code = row.family;
    // family is captured by reference, so the caller's int must outlive the dialog; since the
    // write happens on click, a click followed by Cancel still leaves that code in it.
    connect(button, &QRadioButton::clicked, this, [&family, code, ok] {
      family = code;
      ok->setEnabled(true);
    });
    groupLayout->addWidget(button);
  }
  ok->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

}  // namespace zefra::gui
