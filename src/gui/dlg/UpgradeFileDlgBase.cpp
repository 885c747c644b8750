#include "dlg/UpgradeFileDlgBase.h"

#include <fnmatch.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFile>
#include <algorithm>
#include <filesystem>

#include "core/StoredText.h"
#include "dlg/DialogSupport.h"
#include "dlg/OptionsDlg.h"
#include "package/FileNames.h"

namespace zefra::gui {

std::vector<std::string> OrdinaryFiles(const std::string& dir, const std::string& pattern) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ToLowerAscii(a) < ToLowerAscii(b);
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
  // The firmware alone may be named anything; S-record files are offered first, so that
  // the settings file or an executable is not picked by mistake.
  if (!withLoader && !upgradeMode) {
    m_pAllFiles = new QCheckBox(QStringLiteral("Show all &files"), this);
    m_pAllFiles->setObjectName(QStringLiteral("AllFiles"));
    layout->addWidget(m_pAllFiles, row++, 0);
    connect(m_pAllFiles, &QCheckBox::toggled, this, [this] {
      const std::string chosen = SelectedFileName(m_pFirmwareList);
      FillList(m_pFirmwareList, FirmwarePattern(),
               chosen.empty() ? Utf8FromStored(m_strFirmwareFile) : chosen);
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
  if (m_bUpgradeMode) {
    AddFileName(list, copy);
  } else {
    for (const std::string& name :
         OrdinaryFiles(QFile::encodeName(m_strDirectory).toStdString(), pattern.toStdString()))
      AddFileName(list, name);
  }
  SelectByPrefix(list, copy);
}

QString CUpgradeFileDlgBase::FirmwarePattern() const {
  return m_pAllFiles && m_pAllFiles->isChecked() ? QStringLiteral("*") : QStringLiteral("*.s37");
}

void CUpgradeFileDlgBase::OfferAllFilesFor(const std::string& name) {
  // A stored name that is no S-record name is offered as it is.
  if (m_pAllFiles && !name.empty() && name != "NOFILE" &&
      fnmatch("*.s37", name.c_str(), FNM_CASEFOLD) != 0) {
    const QSignalBlocker quiet(m_pAllFiles);
    m_pAllFiles->setChecked(true);
  }
}

int CUpgradeFileDlgBase::exec() {
  FillLists();
  m_pAtCommand->setText(FromBytes(m_strUserAtCommand));
  return QDialog::exec();
}

void CUpgradeFileDlgBase::accept() {
  if (!ReadLists()) return;
  m_strUserAtCommand = ToBytes(m_pAtCommand->text());
  QDialog::accept();
}

void CUpgradeFileDlgBase::OnOptions() {
  if (m_pDoc) EditOptions(this, *m_pDoc);
}

}  // namespace zefra::gui
