/*
 * Edits the option texts. The constructor lays out one field per id, each described by its
 * kOptionsFields entry; exec loads the fields from the OptionsTexts it was given; accept checks
 * the limits and writes back only when all of them pass. Single-line fields with a limit carry a
 * CLengthCeiling, which SetEditText primes before loading a text.
 */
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
#include <utility>

#include "dlg/DialogSupport.h"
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
  // Called before a text is loaded, so a stored text longer than the limit is not refused.
  void Allow(qsizetype length) { m_nCeiling = std::max<qsizetype>(m_nLimit, length); }
  // Example with a limit of 10: a loaded 15-character text sets the ceiling to 15; deleting down
  // to 12 characters lowers it to 12, after which typing a 13th character is refused.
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
  // Only limited single-line edits carry a CLengthCeiling; for the others the cast yields null and
  // the text is set directly.
  if (auto* ceiling = const_cast<CLengthCeiling*>(
          dynamic_cast<const CLengthCeiling*>(edit->validator())))
    ceiling->Allow(text.size());
  edit->setText(text);
}

QPlainTextEdit* MultiLineEdit(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  // Tab moves focus instead of inserting a tab, and the height shows three lines plus 10 pixels.
  edit->setTabChangesFocus(true);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 10);
  return edit;
}

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent, OptionsTexts& texts) : QDialog(parent), m_texts(texts) {
  setWindowTitle(QStringLiteral("Options "));
  auto* grid = new QGridLayout;
  int row = 0;
  // Adds a label in the current row; the callers advance row themselves.
  auto label = [&](const char* text, int column, int span = 1) {
    grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, column, 1, span);
  };

  label("Product Brand Name: ", 0);
  label("Product Name: ", 2);
  ++row;
  grid->addWidget(AddField(1018), row, 0, 1, 2);
  grid->addWidget(AddField(1019), row++, 2);
  label("Customer Support Phone#", 0);
  label("Firmware Revision:", 2);
  ++row;
  grid->addWidget(AddField(1020), row, 0, 1, 2);
  grid->addWidget(AddField(1014), row++, 2);
  m_pRackBox = new QCheckBox(QStringLiteral("Upgrade ALL rack modems"), this);
  m_pRackBox->setObjectName(QStringLiteral("1021"));
  grid->addWidget(m_pRackBox, row, 0, 1, 2);
  label("(Rack based modems only)", 2);
  ++row;
  for (int id : {1012, 1016, 1017}) {
    QWidget* edit = AddField(id);
    // m_fields.back() is the field AddField has just appended, so its label heads the edit placed
    // in the next row.
    label(m_fields.back().field->label, 0, 3);
    ++row;
    grid->addWidget(edit, row++, 0, 1, 3);
  }
  label("AT Commands", 0);
  label("Allowable Responses", 2);
  ++row;
  for (auto [commandId, responseId] : {std::pair{1023, 1015}, std::pair{1024, 1022},
                                        std::pair{1025, 1013}}) {
    grid->addWidget(AddField(commandId), row, 0, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("--->"), this), row, 1, Qt::AlignTop);
    grid->addWidget(AddField(responseId), row++, 2);
  }
  for (int id : {1026, 1027}) {
    QWidget* edit = AddField(id);
    label(m_fields.back().field->label, 0, 3);
    ++row;
    grid->addWidget(edit, row++, 0, 1, 3);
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
  // The starting size fits every field without scrolling and is at least 560 pixels wide;
  // showEvent then lets FitOnScreen adjust it to the screen.
  resize(std::max(560, fields->sizeHint().width() + scrollBar + 2 * top->contentsMargins().left()),
         fields->sizeHint().height() + buttons->sizeHint().height() + top->spacing() +
             top->contentsMargins().top() + top->contentsMargins().bottom());
}

void COptionsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitOnScreen(this);
}

QWidget* COptionsDlg::AddField(int id) {
  const OptionsField* field = nullptr;
  // If several entries share this id, the last one is taken.
  for (const OptionsField& f : kOptionsFields)
    if (f.id == id) field = &f;
  Field entry{field};
  QWidget* widget;
  if (field->multiLine) {
    entry.text = MultiLineEdit(this);
    widget = entry.text;
  } else {
    entry.line = new QLineEdit(this);
    // The validator is parented to the edit and is destroyed with it.
    if (field->limit > 0) entry.line->setValidator(new CLengthCeiling(field->limit, entry.line));
    widget = entry.line;
  }
  widget->setObjectName(QString::number(id));
  m_fields.push_back(entry);
  return widget;
}

int COptionsDlg::exec() {
  for (const Field& f : m_fields) {
    // Each field names its OptionsTexts member through a member pointer, so loading and reading
    // need no per-field code.
    const std::string& value = m_texts.*(f.field->member);
    if (f.line)
      SetEditText(f.line, FromBytes(value));
    else
      f.text->setPlainText(FromCrLf(value));
  }
  m_pRackBox->setChecked(m_texts.m_bUpgradeAllRackModems != 0);
  return QDialog::exec();
}

OptionsTexts COptionsDlg::ReadControls() const {
  // Starting from a copy keeps any OptionsTexts members that have no field in this dialog.
  OptionsTexts read = m_texts;
  for (const Field& f : m_fields)
    read.*(f.field->member) = f.line ? ToBytes(f.line->text()) : ToCrLf(f.text->toPlainText());
  read.m_bUpgradeAllRackModems = m_pRackBox->isChecked() ? 1 : 0;
  return read;
}

void COptionsDlg::accept() {
  const OptionsTexts read = ReadControls();
  // For an over-limit field, the message names its limit, the field is focused with its text
  // selected, and the dialog stays open with m_texts untouched.
  if (const OptionsField* over = OptionsFieldOverLimit(read)) {
    StandardMessageBox(this, OptionsLimitMessage(over->limit));
    for (const Field& f : m_fields) {
      if (f.field != over) continue;
      f.line->setFocus();
      f.line->selectAll();
    }
    return;
  }
  m_texts = read;
  QDialog::accept();
}

}  // namespace zefra::gui
