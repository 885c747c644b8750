#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/FrontEnd.h"

namespace zefra::win32 {

// A question that leaves the program working while it is open (template 141): a message
// box's face (icon, text, two buttons) in a modeless window, so that the run that pumps
// messages under it goes on. Enter, Escape and the close button answer No (or Cancel). The
// answer goes to the handler once; the window is hidden before it runs.
class OpenQuestion {
 public:
  using AnswerHandler = std::function<void(MsgAnswer)>;

  OpenQuestion() = default;
  ~OpenQuestion();
  OpenQuestion(const OpenQuestion&) = delete;
  OpenQuestion& operator=(const OpenQuestion&) = delete;

  bool Create(HWND owner, const std::wstring& text, const std::wstring& caption,
              MsgButtons buttons, MsgIcon icon, AnswerHandler answered);
  HWND Handle() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  void Answer(MsgAnswer answer);

  HWND m_hWnd = nullptr;
  MsgButtons m_buttons = MsgButtons::YesNo;
  AnswerHandler m_onAnswer;
};

}  // namespace zefra::win32
