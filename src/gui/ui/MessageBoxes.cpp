/*
 * Maps the program's message-box requests to QMessageBox, or to an installed answerer in its
 * place. Modal boxes run their own loop and return the answer. Open questions are non-modal boxes
 * that call back on answer and delete themselves. Both are widened to fit their caption and
 * parented to an enabled window.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/NameText.h"

namespace zefra::gui {
namespace {

// When set, every box is answered by it instead of being shown; it is not owned here.
MessageBoxAnswerer* g_answerer = nullptr;

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

// Takes the button's standard value, or NoButton when the box was closed without one.
MsgAnswer FromQt(int button, MsgButtons buttons) {
  switch (button) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: break;
  }
  // Closed without a button: the box's escape answer.
  if (buttons == MsgButtons::YesNo) return MsgAnswer::No;
  if (buttons == MsgButtons::OkCancel) return MsgAnswer::Cancel;
  return MsgAnswer::Ok;
}

// Messages name files by their bytes: decoded as names are, not as Latin-1.
void FitBox(QMessageBox& box, bool defaultNo) {
  // Enter and Escape both answer No when set.
  if (defaultNo) {
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  }
  // A short text makes a narrow box, and the window manager then cuts its caption ("Exit
  // P...gram"): the box is made wide enough for the caption, its window icon and buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The title text's width plus six line heights, for the icon, buttons and frame.
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                       6 * QFontMetrics(titleFont).height();
    // A spacer in a new bottom row spanning all columns gives the box that minimum width without
    // moving its contents.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace

QWidget* DialogParent(QWidget* parent) {
  // A disabled parent would disable the box too; the active window is tried next, then no parent.
  if (parent && parent->isEnabled()) return parent;
  QWidget* active = QApplication::activeWindow();
  return active && active->isEnabled() ? active : nullptr;
}

const char* const kProgramTitle = "Zefra";

MessageBoxAnswerer* SetMessageBoxAnswerer(MessageBoxAnswerer* answerer) {
  MessageBoxAnswerer* previous = g_answerer;
  g_answerer = answerer;
  return previous;
}

MsgAnswer ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                         MsgButtons buttons, MsgIcon icon) {
  // Test path: the answerer's answer is returned and no box is built.
  if (g_answerer) return g_answerer->Answer({text, caption, buttons, icon, false});
  QMessageBox box(ToQt(icon), FromNameBytes(caption), FromNameBytes(text), ToQt(buttons),
                  DialogParent(parent));
  FitBox(box, false);
  const int button = box.exec();
  return FromQt(button, buttons);
}

QWidget* AskOpenQuestion(QWidget* parent, const std::string& text, const std::string& caption,
                         MsgButtons buttons, MsgIcon icon,
                         std::function<void(MsgAnswer)> answered) {
  // Yes/No questions default to No.
  const MessageBoxRequest request{text, caption, buttons, icon, buttons == MsgButtons::YesNo};
  // An answerer may decline, and the real box is then shown for the test to answer.
  if (g_answerer && g_answerer->AnswersOpenQuestion(request)) {
    answered(g_answerer->Answer(request));
    return nullptr;
  }
  auto* box = new QMessageBox(ToQt(icon), FromNameBytes(caption), FromNameBytes(text),
                              ToQt(buttons), DialogParent(parent));
  FitBox(*box, request.defaultNo);
  box->setWindowModality(Qt::NonModal);
  QObject::connect(box, &QDialog::finished, box, [box, buttons, answered] {
    // Deletion is deferred, so the box can still be read for its clicked button below.
    box->deleteLater();
    answered(FromQt(box->standardButton(box->clickedButton()), buttons));
  });
  // Non-modal and brought to the front, so the question is seen while the program keeps running.
  box->show();
  box->raise();
  box->activateWindow();
  return box;
}

MsgAnswer StandardMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons,
                             MsgIcon icon) {
  return ShowMessageBox(parent, text, kProgramTitle, buttons, icon);
}

}  // namespace zefra::gui
