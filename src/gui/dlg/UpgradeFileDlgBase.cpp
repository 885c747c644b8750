#include "dlg/UpgradeFileDlgBase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dlg/DialogSupport.h"
#include "dlg/OptionsDlg.h"

namespace zefra::gui {

QStringList OrdinaryFiles(const QString& dir, const QString& pattern) {
  QDir d(dir);
  d.setNameFilters({pattern});
  d.setFilter(QDir::Files | QDir::Hidden);
  d.setSorting(QDir::Name | QDir::IgnoreCase);
  QStringList names = d.entryList();
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

CUpgradeFileDlgBase::CUpgradeFileDlgBase(QWidget* parent, CZefraDoc* doc, bool upgradeMode,
                                         QString directory, bool withLoader)
    : QDialog(parent),
      m_pDoc(doc),
      m_bUpgradeMode(upgradeMode),
      m_strDirectory(std::move(directory)) {
  setWindowTitle(QStringLiteral("Select Upgrade Files"));
  auto* layout = new QGridLayout;
  int row = 0;
  auto addList = [&](const char* label, const char* id) {
    auto* text = new QLabel(QString::fromLatin1(label), this);
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(id));
    list->setMinimumContentsLength(30);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    text->setBuddy(list);
    layout->addWidget(text, row++, 0);
    layout->addWidget(list, row++, 0);
    return list;
  };
  if (withLoader) m_pLoaderList = addList("Zefra &Load Module:", "1009");
  m_pFirmwareList = addList("&Firmware Upgrade File:", "1010");
  layout->addWidget(new QLabel(QStringLiteral("Enter AT command to send after firmware upgrade"),
                               this),
                    row++, 0);
  m_pAtCommand = new QLineEdit(this);
  m_pAtCommand->setObjectName(QStringLiteral("1003"));
  layout->addWidget(m_pAtCommand, row++, 0);

  auto* buttons = new QVBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* options = new QPushButton(QStringLiteral("Options"), this);
  options->setObjectName(QStringLiteral("1014"));
  options->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(options);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(options, &QPushButton::clicked, this, &CUpgradeFileDlgBase::OnOptions);

  auto* top = new QHBoxLayout(this);
  top->addLayout(layout, 1);
  top->addLayout(buttons);
}

void CUpgradeFileDlgBase::FillList(QComboBox* list, const QString& pattern,
                                   const std::string& copy) {
  list->clear();
  if (m_bUpgradeMode)
    list->addItem(FromBytes(copy));
  else
    list->addItems(OrdinaryFiles(m_strDirectory, pattern));
  SelectByPrefix(list, copy);
}

int CUpgradeFileDlgBase::exec() {
  FillLists();
  m_pAtCommand->setText(FromBytes(m_strUserAtCommand));
  return QDialog::exec();
}

void CUpgradeFileDlgBase::accept() {
  ReadLists();
  m_strUserAtCommand = ToBytes(m_pAtCommand->text());
  QDialog::accept();
}

void CUpgradeFileDlgBase::OnOptions() {
  if (m_pDoc) EditOptions(this, *m_pDoc);
}

}  // namespace zefra::gui
