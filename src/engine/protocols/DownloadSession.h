#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/ProgressWindow.h"

namespace zefra {

struct EngineContext;
class CZefraDoc;
class SerialLink;
class ModemValidator;
class ImageFile;
class Protocols;

// Commands and answers every family's dialogue uses.
extern const char* const kCmdFactoryReset;  // "at&f\r\n"
extern const char* const kCmdFactoryResetUpper;  // "AT&f\r\n"
extern const char* const kAnswerOk;         // "OK\r\n"

// Which piece of the upgrade a download sends.
enum class ImagePiece { LoadModule, Firmware };

// The steps the downloads share, around one download run on the single port: the start
// (report armed, port open, modem identified), opening the image, the AT exchange, the
// progress window and its retry status, and the user AT command at the end. One object lives
// for one run.
class DownloadSession {
 public:
  DownloadSession(Protocols& protocols, EngineContext& ctx, SerialLink& link);
  virtual ~DownloadSession() = default;

 protected:
  // Clears the failure report flag; false when no port is open or (validator given) the
  // modem was refused. Neither case is reported here: the step that failed told the user.
  bool Begin(ModemValidator* validator);

  // Opens the piece: in upgrade mode the program file at the piece's offset, in builder mode
  // the file the settings name, relative to the settings file's folder. On failure the box
  // "Could not open file <path>" (caption "File Open Error") and the same log line; the
  // caller reports and returns.
  bool OpenImage(ImageFile& image, ImagePiece piece);

  void Log(const std::string& line);
  bool Send(const std::string& bytes);
  // Waits for any of the answers on the port; the index of the one that came, or -1.
  int Await(std::initializer_list<const char*> answers, double timeoutMs);
  int SendAndAwait(const std::string& command, const char* answer, double timeoutMs) {
    Send(command);
    return Await({answer}, timeoutMs);
  }
  // The same for a command that follows a pause: what the modem said before it (a stray
  // "OK") is thrown away first, so that only an answer to this command counts.
  int AskAndAwait(const std::string& command, const char* answer, double timeoutMs);
  // Before a retry's first command: the modem may hold the start of an image line whose
  // rest never came (a refused write, a purged queue) and would take the command for the
  // end of that line. A line end closes it; what the modem says to the piece is thrown away,
  // being no answer to the command.
  void EndCutLine();
  // Long waits and pauses say in the progress window what they wait for (WaitCountdown).
  void Pause(uint32_t ms, const char* what = "the modem");
  void ReportFailure();
  // The run was asked to abort: nothing more is said to the modem, no retry or fallback is
  // tried, and the download ends at its next step.
  bool Aborted() const;
  // 1 when the failure has been reported in this run: a run never ends as a success after
  // the user was told it failed.
  int SuccessUnlessReported() const;

  // Shows the progress window, or tells the user it cannot and goes on without it.
  void CreateProgressWindow();
  // Stores the text as m_strStatusText and shows it.
  void ShowStatus(const std::string& text);
  // Bar range 0..upper, step 1, position 0.
  void ResetBar(int upper);
  // The image has gone out: closes it and reports a send error (the run may still go on);
  // false when the download failed, which is reported too.
  bool EndImage(ImageFile& image, int sendError, int result);
  // "Sending new firmware NAME to " + receiver, logged and shown; the bar at 0 of 100.
  void AnnounceFirmware(const char* receiver);
  // "Retry: " in front of the status text, logged and shown; the bar back to 0..100.
  void ShowRetryStatus();

  // Whether the settings' user AT command is to be sent: it holds "AT" or "at".
  bool HasUserAtCommand() const;

  // The user AT command after programming, as the single-port families send it.
  struct UserCommandStep {
    const char* waitingLine = nullptr;   // logged first, when set
    std::function<void()> beforePause;   // e.g. the port reopened
    uint32_t pauseMs = 0;
    bool namesCommand = false;           // "Sending User AT command " + the command
    std::function<void()> onAccepted;    // after the "OK\r\n", before the log lines
    const char* successLine = "Modem successfully programmed";
  };
  int SendUserAtCommand(const UserCommandStep& step);

  Protocols& protocols_;
  EngineContext& ctx_;
  CZefraDoc& doc_;
  SerialLink& link_;
  CUpgradeProgressDlg progress_;
};

}  // namespace zefra
