#pragma once
#include <functional>
#include <string>

#include "core/FrontEnd.h"

class QWidget;

namespace zefra::gui {

// One message box as the program asks for it.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MsgButtons buttons;
  MsgIcon icon;
  bool defaultNo = false;  // Enter answers No: Yes would do what cannot be undone
};

// Answers message boxes in place of the person. Installed by tests; the program shows real
// modal boxes when none is installed.
class MessageBoxAnswerer {
 public:
  virtual ~MessageBoxAnswerer() = default;
  virtual MsgAnswer Answer(const MessageBoxRequest& box) = 0;
  // A question left open while the program works on: true answers it at once from Answer;
  // false lets the real box show, for the test to answer in the window.
  virtual bool AnswersOpenQuestion(const MessageBoxRequest& box) {
    (void)box;
    return true;
  }
};

// Installs `answerer` for every box the program shows (nullptr restores real boxes); returns
// the one installed before.
MessageBoxAnswerer* SetMessageBoxAnswerer(MessageBoxAnswerer* answerer);

extern const char* const kProgramTitle;  // "Zefra"

// The parent for a modal dialog: `parent` when it is enabled, else the active window. A dialog
// whose parent is disabled (the main window under a progress window) would be disabled too.
QWidget* DialogParent(QWidget* parent);

// A box with the given caption; it shows only the icon it is given.
MsgAnswer ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                         MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
// A question that leaves the program working while it is open (Enter and Escape answer No):
// a box shown without a loop of its own; `answered` runs when the person answers. Returns the
// box, which goes by itself once answered, or nullptr when it was answered at once.
QWidget* AskOpenQuestion(QWidget* parent, const std::string& text, const std::string& caption,
                         MsgButtons buttons, MsgIcon icon,
                         std::function<void(MsgAnswer)> answered);
// The program's standard box: caption "Zefra", exclamation icon unless another is named.
MsgAnswer StandardMessageBox(QWidget* parent, const std::string& text,
                             MsgButtons buttons = MsgButtons::Ok,
                             MsgIcon icon = MsgIcon::Exclamation);

}  // namespace zefra::gui
