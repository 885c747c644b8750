/*
 * Builds the modem selection dialogs. The base class owns the prompt and the modem list and
 * refills them on each exec; the Auto dialog lays them out over OK and Cancel; the Manual dialog
 * adds five fixed lists of line settings, loads their indexes before showing and reads them back
 * on OK. EnableOk finds the OK button by its object name, so each subclass creates its buttons
 * through OkCancel.
 */
#include "dlg/ModemListDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "discovery/ModemConfiguration.h"
#include "discovery/ModemSelection.h"
#include "dlg/DialogSupport.h"
#include "package/ZefraDoc.h"

namespace zefra::gui {
namespace {

// OK is the default button, so Enter accepts; the texts passed in carry the mnemonics, "&OK" for
// Auto and plain "OK" for Manual.
QDialogButtonBox* OkCancel(QDialog* dialog, const char* ok, const char* cancel) {
  auto* buttons = new QDialogButtonBox(dialog);
  auto* okButton = buttons->addButton(QString::fromLatin1(ok), QDialogButtonBox::AcceptRole);
  auto* cancelButton =
      buttons->addButton(QString::fromLatin1(cancel), QDialogButtonBox::RejectRole);
  okButton->setObjectName(QStringLiteral("1"));
  okButton->setDefault(true);
  cancelButton->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Rows are added in array order, so an entry's index is its position in the table, which is what
// the Manual dialog's indexes refer to.
template <size_t N>
QComboBox* FixedList(QWidget* parent, const char* id, const char* const (&rows)[N]) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(id));
  for (const char* row : rows) list->addItem(QString::fromLatin1(row));
  return list;
}

}  // namespace

CModemListDlg::CModemListDlg(QWidget* parent, const CZefraDoc& doc)
    : QDialog(parent), m_doc(doc) {
  m_pPrompt = new QLabel(QStringLiteral("Select Korvo modem:"), this);
  m_pPrompt->setObjectName(QStringLiteral("1011"));
  m_pModemList = new QComboBox(this);
  m_pModemList->setObjectName(QStringLiteral("1086"));
  m_pModemList->setMinimumContentsLength(40);
  m_pModemList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_pPrompt->setBuddy(m_pModemList);
  // Keeps OK in step with the selection; until a subclass has added its buttons, EnableOk finds no
  // OK and does nothing.
  connect(m_pModemList, &QComboBox::currentIndexChanged, this, &CModemListDlg::EnableOk);
}

void CModemListDlg::EnableOk() {
  if (auto* ok = findChild<QPushButton*>(QStringLiteral("1")))
    ok->setEnabled(m_pModemList->currentIndex() >= 0);
}

int CModemListDlg::exec() {
  m_pPrompt->setText(FromBytes(m_strPrompt));
  // The list is rebuilt from the document on every exec, so the offered modems and the prompt
  // reflect the document at that moment.
  m_pModemList->clear();
  const std::vector<int> offered = OfferedModemIndexes(m_doc);
  for (int i : offered) m_pModemList->addItem(FromBytes(m_doc.m_astrLineNames[i]));
  // kByStoredModem asks PreselectedModemChoice to find m_strModem among the offered modems; any
  // other value is used as the index itself, and -1 selects nothing.
  m_pModemList->setCurrentIndex(m_nPreselected == kByStoredModem
                                    ? PreselectedModemChoice(m_doc, offered, m_strModem)
                                    : m_nPreselected);
  // Called directly because setCurrentIndex emits no change signal when the index is already the
  // one being set.
  EnableOk();
  return QDialog::exec();
}

void CModemListDlg::accept() {
  // The label text is kept, not its index; SelectedText gives "" when nothing is selected.
  m_strModem = SelectedText(m_pModemList);
  QDialog::accept();
}

CAutoConfigDlg::CAutoConfigDlg(QWidget* parent, const CZefraDoc& doc) : CModemListDlg(parent, doc) {
  setWindowTitle(QStringLiteral("Auto Configure"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pPrompt);
  layout->addWidget(m_pModemList);
  layout->addWidget(OkCancel(this, "&OK", "&CANCEL"));
}

int CAutoConfigDlg::exec() {
  // Shown by the upgrade run, the dialog carries the run's own caption.
  if (m_doc.m_bUpgradeInProgress) setWindowTitle(FromBytes(m_doc.m_strSelectCaption));
  return CModemListDlg::exec();
}

CManualConfigDlg::CManualConfigDlg(QWidget* parent, const CZefraDoc& doc)
    : CModemListDlg(parent, doc) {
  setWindowTitle(QStringLiteral("Manual Configure"));
  m_pBaud = FixedList(this, "120", kBaudRateEntries);
  m_pFlow = FixedList(this, "1088", kFlowControlEntries);
  m_pDataBits = FixedList(this, "1089", kDataBitsEntries);
  m_pParity = FixedList(this, "1087", kParityEntries);
  m_pStopBits = FixedList(this, "1090", kStopBitsEntries);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pPrompt);
  layout->addWidget(m_pModemList);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Baud &Rate:"), m_pBaud);
  form->addRow(QStringLiteral("Flo&w Control:"), m_pFlow);
  form->addRow(QStringLiteral("Data &Bits:"), m_pDataBits);
  form->addRow(QStringLiteral("Parit&y:"), m_pParity);
  form->addRow(QStringLiteral("&Stop Bits:"), m_pStopBits);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this, "OK", "Cancel"));
}

int CManualConfigDlg::exec() {
  // An index outside a list (from a damaged settings file) selects nothing.
  auto select = [](QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
  };
  // These are set before the base exec, which only touches the prompt and the modem list.
  select(m_pBaud, m_nBaudRate);
  select(m_pFlow, m_nFlowControl);
  select(m_pDataBits, m_nDataBits);
  select(m_pParity, m_nParity);
  select(m_pStopBits, m_nStopBits);
  return CModemListDlg::exec();
}

void CManualConfigDlg::accept() {
  // The indexes are read before the base accept, which records the modem and closes the dialog; a
  // list with nothing selected gives -1.
  m_nBaudRate = m_pBaud->currentIndex();
  m_nFlowControl = m_pFlow->currentIndex();
  m_nDataBits = m_pDataBits->currentIndex();
  m_nParity = m_pParity->currentIndex();
  m_nStopBits = m_pStopBits->currentIndex();
  CModemListDlg::accept();
}

}  // namespace zefra::gui
