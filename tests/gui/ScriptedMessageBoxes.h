#pragma once
#include <deque>
#include <string>
#include <vector>

#include "ui/MessageBoxes.h"

namespace zefra::gui::test {

// Answers every message box of the program from a script while it lives (Yes or OK when the
// script is empty) and records each box: text, caption, buttons and icon.
class ScriptedMessageBoxes : public MessageBoxAnswerer {
 public:
  ScriptedMessageBoxes() : m_previous(SetMessageBoxAnswerer(this)) {}
  ~ScriptedMessageBoxes() override { SetMessageBoxAnswerer(m_previous); }

  MsgAnswer Answer(const MessageBoxRequest& box) override {
    boxes.push_back(box);
    if (!answers.empty()) {
      const MsgAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  }

  // Questions the program leaves open while it works: recorded and shown in real boxes for
  // the test to answer, instead of answered at once.
  bool AnswersOpenQuestion(const MessageBoxRequest& box) override {
    if (!leaveQuestionsOpen) return true;
    boxes.push_back(box);
    return false;
  }

  bool leaveQuestionsOpen = false;
  std::deque<MsgAnswer> answers;
  std::vector<MessageBoxRequest> boxes;

 private:
  MessageBoxAnswerer* m_previous;
};

}  // namespace zefra::gui::test
