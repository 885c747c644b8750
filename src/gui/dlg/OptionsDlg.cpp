#include "dlg/OptionsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "dlg/DialogSupport.h"
#include "package/ZefraDoc.h"
#include "ui/MessageBoxes.h"
#include "ui/ScreenFit.h"

namespace zefra::gui {
namespace {

// Keeps a one-line edit to `limit` characters from the keyboard but, like the edit controls
// the settings were written with, leaves a longer text it was given in place: an edit that
// lengthens the text beyond both the limit and what the text held is refused, so shortening
// an over-long text works and OK then reports it.
class CLengthCeiling : public QValidator {
 public:
  CLengthCeiling(int limit, QObject* parent) : QValidator(parent), m_nLimit(limit) {}
  void Allow(qsizetype length) { m_nCeiling = std::max<qsizetype>(m_nLimit, length); }
  State validate(QString& input, int&) const override {
    if (input.size() > m_nCeiling) return Invalid;
    m_nCeiling = std::max<qsizetype>(m_nLimit, input.size());
    return Acceptable;
  }

 private:
  qsizetype m_nLimit;
  mutable qsizetype m_nCeiling = m_nLimit;
};

void SetEditText(QLineEdit* edit, const QString& text) {
  if (auto* ceiling = const_cast<CLengthCeiling*>(
          dynamic_cast<const CLengthCeiling*>(edit->validator())))
    ceiling->Allow(text.size());
  edit->setText(text);
}

QPlainTextEdit* MultiLineEdit(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 10);
  return edit;
}

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Options "));
  auto* grid = new QGridLayout;
  int row = 0;
  auto label = [&](const char* text, int column, int span = 1) {
    grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, column, 1, span);
  };

  label("Product Brand Name: ", 0);
  label("Product Name: ", 2);
  ++row;
  grid->addWidget(AddLine("1018", &m_strBrandName, 80), row, 0, 1, 2);
  grid->addWidget(AddLine("1019", &m_strProductName, 80), row++, 2);
  label("Customer Support Phone#", 0);
  label("Firmware Revision:", 2);
  ++row;
  grid->addWidget(AddLine("1020", &m_strSupportPhone, 30), row, 0, 1, 2);
  grid->addWidget(AddLine("1014", &m_strFirmwareRevision, 15), row++, 2);
  m_pRackBox = new QCheckBox(QStringLiteral("Upgrade ALL rack modems"), this);
  m_pRackBox->setObjectName(QStringLiteral("1021"));
  grid->addWidget(m_pRackBox, row, 0, 1, 2);
  label("(Rack based modems only)", 2);
  ++row;
  for (auto [text, id, member] :
       {std::tuple{"General Upgrade Message:", "1012", &m_strUpgradeMessage},
        std::tuple{"Warning Message:", "1016", &m_strWarningMessage},
        std::tuple{"Bit Pump Exception Message:", "1017", &m_strBitPumpMessage}}) {
    label(text, 0, 3);
    ++row;
    grid->addWidget(AddText(id, member), row++, 0, 1, 3);
  }
  label("AT Commands", 0);
  label("Allowable Responses", 2);
  ++row;
  for (auto [commandId, command, responseId, response] :
       {std::tuple{"1023", &m_strAtCommand1, "1015", &m_strResponse1},
        std::tuple{"1024", &m_strAtCommand2, "1022", &m_strResponse2},
        std::tuple{"1025", &m_strAtCommand3, "1013", &m_strResponse3}}) {
    grid->addWidget(AddLine(commandId, command, 0), row, 0, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("--->"), this), row, 1, Qt::AlignTop);
    grid->addWidget(AddText(responseId, response), row++, 2);
  }
  for (auto [text, id, member] :
       {std::tuple{"Response Str Test", "1026", &m_strResponseTest},
        std::tuple{"User Info Str Message", "1027", &m_strUserInfoMessage}}) {
    label(text, 0, 3);
    ++row;
    grid->addWidget(AddText(id, member), row++, 0, 1, 3);
  }
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(2, 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The fields scroll when the screen is too small for all of them (a laptop screen at 150%
  // holds about 500 pixels); OK and Cancel stay in sight below them.
  auto* fields = new QWidget;
  fields->setLayout(grid);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("OptionsFields"));
  scroll->setWidget(fields);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* top = new QVBoxLayout(this);
  top->addWidget(scroll);
  top->addWidget(buttons);
  const int scrollBar = scroll->verticalScrollBar()->sizeHint().width();
  resize(std::max(560, fields->sizeHint().width() + scrollBar + 2 * top->contentsMargins().left()),
         fields->sizeHint().height() + buttons->sizeHint().height() + top->spacing() +
             top->contentsMargins().top() + top->contentsMargins().bottom());
}

void COptionsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitOnScreen(this);
}

QLineEdit* COptionsDlg::AddLine(const char* id, std::string* member, int limit) {
  auto* edit = new QLineEdit(this);
  if (limit > 0) edit->setValidator(new CLengthCeiling(limit, edit));
  edit->setObjectName(QString::fromLatin1(id));
  m_lines.push_back({member, edit, limit});
  return edit;
}

QPlainTextEdit* COptionsDlg::AddText(const char* id, std::string* member) {
  QPlainTextEdit* edit = MultiLineEdit(this);
  edit->setObjectName(QString::fromLatin1(id));
  m_texts.push_back({member, edit});
  return edit;
}

void COptionsDlg::CopyFrom(const CZefraDoc& doc) {
  m_strBrandName = doc.m_strBrandName;
  m_strProductName = doc.m_strProductName;
  m_strSupportPhone = doc.m_strSupportPhone;
  m_strFirmwareRevision = doc.m_strFirmwareRevision;
  m_bUpgradeAllRackModems = doc.m_bUpgradeAllRackModems;
  m_strUpgradeMessage = doc.m_strUpgradeMessage;
  m_strWarningMessage = doc.m_strWarningMessage;
  m_strBitPumpMessage = doc.m_strBitPumpMessage;
  m_strAtCommand1 = doc.m_strAtCommand1;
  m_strResponse1 = doc.m_strResponse1;
  m_strAtCommand2 = doc.m_strAtCommand2;
  m_strResponse2 = doc.m_strResponse2;
  m_strAtCommand3 = doc.m_strAtCommand3;
  m_strResponse3 = doc.m_strResponse3;
  m_strResponseTest = doc.m_strResponseTest;
  m_strUserInfoMessage = doc.m_strUserInfoMessage;
}

void COptionsDlg::CopyTo(CZefraDoc& doc) const {
  doc.m_strBrandName = m_strBrandName;
  doc.m_strProductName = m_strProductName;
  doc.m_strSupportPhone = m_strSupportPhone;
  doc.m_strFirmwareRevision = m_strFirmwareRevision;
  doc.m_bUpgradeAllRackModems = m_bUpgradeAllRackModems;
  doc.m_strUpgradeMessage = m_strUpgradeMessage;
  doc.m_strWarningMessage = m_strWarningMessage;
  doc.m_strBitPumpMessage = m_strBitPumpMessage;
  doc.m_strAtCommand1 = m_strAtCommand1;
  doc.m_strResponse1 = m_strResponse1;
  doc.m_strAtCommand2 = m_strAtCommand2;
  doc.m_strResponse2 = m_strResponse2;
  doc.m_strAtCommand3 = m_strAtCommand3;
  doc.m_strResponse3 = m_strResponse3;
  doc.m_strResponseTest = m_strResponseTest;
  doc.m_strUserInfoMessage = m_strUserInfoMessage;
}

int COptionsDlg::exec() {
  for (const SingleLine& line : m_lines) SetEditText(line.edit, FromBytes(*line.member));
  for (const MultiLine& text : m_texts) text.edit->setPlainText(FromCrLf(*text.member));
  m_pRackBox->setChecked(m_bUpgradeAllRackModems != 0);
  return QDialog::exec();
}

void COptionsDlg::accept() {
  for (const SingleLine& line : m_lines) {
    if (line.limit > 0 && line.edit->text().size() > line.limit) {
      StandardMessageBox(this, "Please enter no more than " + std::to_string(line.limit) +
                              " characters.");
      line.edit->setFocus();
      line.edit->selectAll();
      return;
    }
  }
  for (const SingleLine& line : m_lines) *line.member = ToBytes(line.edit->text());
  for (const MultiLine& text : m_texts) *text.member = ToCrLf(text.edit->toPlainText());
  m_bUpgradeAllRackModems = m_pRackBox->isChecked() ? 1 : 0;
  QDialog::accept();
}

bool EditOptions(QWidget* parent, CZefraDoc& doc) {
  COptionsDlg dlg(parent);
  dlg.CopyFrom(doc);
  if (dlg.exec() != QDialog::Accepted) return false;
  dlg.CopyTo(doc);
  doc.m_bSettingsChanged = 1;
  return true;
}

}  // namespace zefra::gui
