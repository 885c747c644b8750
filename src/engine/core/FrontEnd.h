#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zefra {

enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgIcon { None, Exclamation, Question, Information, Stop };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// The platform's open- or save-file dialog, as a command asks for it.
struct FileDialogRequest {
  bool save = true;               // a save dialog; false: an open dialog
  std::string title;              // "Build Executable"
  std::string defaultExtension;   // without the dot ("exe"); empty for none
  std::string initialName;        // the name the dialog proposes
  std::string directory;          // where it starts; empty: the current directory
  // The filter text in its classic form: "Executable (*.exe) | *.exe | All Files (*.*) | *.* ||"
  // (ParseFileFilter in core/FileDialog.h splits it into labels and patterns).
  std::string filter;
  bool confirmOverwrite = true;   // save: ask before replacing an existing file
};

enum class FileDialogResult {
  Chosen,       // the path is set (absolute)
  Cancelled,
  Unavailable,  // the dialog could not be shown
};

// The one way the engine reaches the person. The GUI implements it with widgets, zefra-cli
// with the console, the tests with a scripted fake that records every box.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // A modal message box. Caption "Zefra" with the exclamation icon is the standard box.
  virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption,
                               MsgButtons buttons, MsgIcon icon) = 0;

  // A question that must not hold up the work going on (the abort question while an image is
  // sent): it stays open while the work and its waits go on, Enter answers No, and `answered`
  // runs with the answer inside a later pump. A front end that cannot leave a box open asks
  // as MessageBox does and answers at once.
  virtual void AskWithoutWaiting(const std::string& text, const std::string& caption,
                                 MsgButtons buttons, MsgIcon icon,
                                 std::function<void(MsgAnswer)> answered) {
    answered(MessageBox(text, caption, buttons, icon));
  }
  // Takes back the question left open, unanswered; nothing when none is open.
  virtual void WithdrawQuestion() {}

  // The results log: store the line in the document's log, show it, dispatch pending events.
  virtual void AppendLogLine(const std::string& line) = 0;
  // Why a port cannot be used, for the person to act on ("/dev/ttyUSB0: Permission denied;
  // ..."): a line of the results log; a console prints it with its errors instead.
  virtual void AppendPortNotice(const std::string& line) { AppendLogLine(line); }
  // The closing line of a failed upgrade: which step the modem left unanswered or what it
  // answered ("The upgrade failed on COM1 at line 57 of fw.s37: the modem answered "ERROR"").
  // A console that prints its own closing line leaves it out.
  virtual void AppendFailureSummary(const std::string& line) { AppendLogLine(line); }
  virtual void ShowStatusText(const std::string& text) = 0;
  virtual void UpdateStatusLine() = 0;

  // Dispatch every pending event of the front end, then return.
  virtual void PumpWaitingMessages() = 0;
  // Sleep until the front end has events, the descriptor (when >= 0) is readable, or
  // timeoutMs has passed, whichever comes first. The window front end dispatches the events
  // that woke it; callers still pump on every turn.
  virtual void WaitForEvents(int fd, uint32_t timeoutMs) = 0;
  // The same to the microsecond, for a pause that must end on time (the pace between image
  // lines). By default in whole milliseconds, rounded up.
  virtual void WaitForEventsMicro(int fd, uint64_t timeoutUs) {
    const uint64_t ms = (timeoutUs + 999u) / 1000u;
    WaitForEvents(fd, ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms));
  }

  // The progress window. Create returns false when the window cannot be shown; while it does
  // not exist the other operations do nothing.
  virtual bool ProgressCreate(const std::string& caption) = 0;
  virtual void ProgressSetStatus(const std::string& text) = 0;
  virtual void ProgressSetRange(int lower, int upper) = 0;
  virtual void ProgressSetPosition(int pos) = 0;
  virtual void ProgressSetPercentText(const std::string& text) = 0;
  // What a long wait waits for and the time left; a front end without room for it ignores it.
  virtual void ProgressSetWaitText(const std::string& text) { (void)text; }
  // The image bytes sent so far of all of them, after each line (a transfer started again
  // counts from 0). A terminal shows them with the rate; the window keeps its own texts.
  virtual void ProgressSetBytes(uint64_t sent, uint64_t total) {
    (void)sent;
    (void)total;
  }
  virtual void ProgressDestroy() = 0;

  // The "Getting System Configuration..." notice shown while ports are probed.
  virtual bool ProbingNoticeCreate() = 0;
  virtual void ProbingNoticeDestroy() = 0;
  // The person asked, in the notice or by closing the program, that probing stop: the probe
  // ends after the port it is on. Stays true after the notice is gone, until the next one.
  virtual bool ProbingCancelled() { return false; }

  // The modem choice of the upgrade run: a list of labels; on entry chosen and chosenIndex
  // are the preselected entry (-1 and "": none, and OK stays disabled until the person picks
  // one). Returns false on Cancel; otherwise stores the chosen label and its index.
  virtual bool ChooseModem(const std::string& caption, const std::string& prompt,
                           const std::vector<std::string>& labels, std::string& chosen,
                           int& chosenIndex) = 0;

  virtual void SetWaitCursor(bool wait) = 0;

  // A file dialog. A front end without dialogs (the console) answers Unavailable, which the
  // commands report as "Could not create file dialog box".
  virtual FileDialogResult ChooseFile(const FileDialogRequest& request, std::string& path) {
    (void)request;
    (void)path;
    return FileDialogResult::Unavailable;
  }
};

// The program's standard message box: caption "Zefra", exclamation icon, OK.
inline void StandardMessage(FrontEnd& ui, const std::string& text) {
  ui.MessageBox(text, "Zefra", MsgButtons::Ok, MsgIcon::Exclamation);
}

}  // namespace zefra
