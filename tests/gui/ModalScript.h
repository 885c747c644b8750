#pragma once
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/FileDialogs.h"

namespace zefra::gui::test {

// Plays the person at the program's modal dialogs: each dialog that comes up gets the next
// step of the script (which ends it). A dialog that comes up with the script used up is
// cancelled, so a test that goes wrong fails instead of hanging.
class ModalScript : public QObject {
 public:
  using Step = std::function<void(QWidget& dialog)>;
  ModalScript() {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer.start();
  }
  void Add(Step step) { m_steps.push_back(std::move(step)); }
  std::vector<QString> captions;  // the window titles of the dialogs met, in order
  size_t Left() const { return m_steps.size(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last) return;
    m_last = modal;
    captions.push_back(modal->windowTitle());
    if (m_steps.empty()) {
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
      return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step(*modal);
  }
  QTimer m_timer;
  std::deque<Step> m_steps;
  QPointer<QWidget> m_last;
};

// Answers the file dialogs from a list of paths (an empty one is Cancel) and records each.
class ScriptedFileDialogs {
 public:
  ScriptedFileDialogs() {
    SetFileDialogAnswerer([this](const FileDialogRequest& request, std::string& path) {
      requests.push_back(request);
      if (answers.empty() || answers.front().empty()) {
        if (!answers.empty()) answers.pop_front();
        return FileDialogResult::Cancelled;
      }
      path = answers.front();
      answers.pop_front();
      return FileDialogResult::Chosen;
    });
  }
  ~ScriptedFileDialogs() { SetFileDialogAnswerer(nullptr); }
  std::deque<std::string> answers;
  std::vector<FileDialogRequest> requests;
};

}  // namespace zefra::gui::test
