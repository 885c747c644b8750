/*
 * Builds the dialog both upgrade-file dialogs share: labelled combo boxes and the AT command edit
 * in a grid, beside a column of OK, Cancel and Options buttons. exec loads the lists and the edit
 * from the request just before the dialog shows. accept copies the selections and the edit's text
 * back before closing, so the request changes only on OK. The "Show all files" box switches the
 * firmware list between the request's two firmware lists and keeps the current name when the other
 * list holds it.
 */
#include "dlg/UpgradeFileDlgBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dlg/DialogSupport.h"

namespace zefra::gui {

CUpgradeFileDlgBase::CUpgradeFileDlgBase(QWidget* parent, UpgradeFilesRequest& request)
    : QDialog(parent), m_request(request) {
  setWindowTitle(QStringLiteral("Select Upgrade Files"));
  auto* layout = new QGridLayout;
  int row = 0;
  // Each label sits on its own row above its list, so every call uses two grid rows; setBuddy lets
  // the label's & key move focus to the list.
  auto addList = [&](const char* label, const char* id) {
    auto* text = new QLabel(QString::fromLatin1(label), this);
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(id));
    // The box stays at least 30 characters wide even while it is empty.
    list->setMinimumContentsLength(30);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    text->setBuddy(list);
    layout->addWidget(text, row++, 0);
    layout->addWidget(list, row++, 0);
    return list;
  };
  if (request.withLoader) m_pLoaderList = addList("Zefra &Load Module:", "1009");
  m_pFirmwareList = addList("&Firmware Upgrade File:", "1010");
  if (request.offersAllFiles) {
    m_pAllFiles = new QCheckBox(QStringLiteral("Show all &files"), this);
    m_pAllFiles->setObjectName(QStringLiteral("AllFiles"));
    layout->addWidget(m_pAllFiles, row++, 0);
    // The current firmware name is passed as pick, so the same file stays selected after toggling
    // when the other list holds it; otherwise that list's preselection is used.
    connect(m_pAllFiles, &QCheckBox::toggled, this, [this] {
      Fill(m_pFirmwareList, FirmwareList(), SelectedFileName(m_pFirmwareList));
    });
  }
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
  // Not auto-default, so Enter still presses OK and never Options.
  options->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(options);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The dialog stays open while the callback runs; with no callback set the button does nothing.
  connect(options, &QPushButton::clicked, this, [this] {
    if (m_request.onOptions) m_request.onOptions();
  });

  auto* top = new QHBoxLayout(this);
  top->addLayout(layout, 1);
  top->addLayout(buttons);
}

const UpgradeFileList& CUpgradeFileDlgBase::FirmwareList() const {
  return m_pAllFiles && m_pAllFiles->isChecked() ? m_request.allFirmware : m_request.firmware;
}

void CUpgradeFileDlgBase::Fill(QComboBox* list, const UpgradeFileList& entries,
                               const std::string& pick) {
  list->clear();
  for (const std::string& name : entries.entries) AddFileName(list, name);
  // The list's own preselection is the fallback and a matching name replaces it; the loop does not
  // stop at a match, so with duplicate names the last one wins.
  int selected = entries.selected;
  for (size_t i = 0; !pick.empty() && i < entries.entries.size(); ++i)
    if (entries.entries[i] == pick) selected = static_cast<int>(i);
  list->setCurrentIndex(selected);
}

int CUpgradeFileDlgBase::exec() {
  if (m_pAllFiles) {
    // Signals are blocked so restoring the saved state does not fire toggled and fill the firmware
    // list, which the lines below fill anyway.
    const QSignalBlocker quiet(m_pAllFiles);
    m_pAllFiles->setChecked(m_request.showAllFiles);
  }
  // An empty pick means opening always shows the request's own preselection.
  if (m_pLoaderList) Fill(m_pLoaderList, m_request.loader, std::string());
  Fill(m_pFirmwareList, FirmwareList(), std::string());
  m_pAtCommand->setText(FromBytes(m_request.userAtCommand));
  return QDialog::exec();
}

void CUpgradeFileDlgBase::accept() {
  // With no loader list the chosen loader is set to an empty name.
  m_request.chosenLoader = m_pLoaderList ? SelectedFileName(m_pLoaderList) : std::string();
  m_request.chosenFirmware = SelectedFileName(m_pFirmwareList);
  m_request.chosenAtCommand = ToBytes(m_pAtCommand->text());
  QDialog::accept();
}

}  // namespace zefra::gui
