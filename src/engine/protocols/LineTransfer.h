#pragma once
#include <cstdint>

#include "protocols/LinePause.h"

namespace zefra {

struct EngineContext;
class ImageFile;
class CUpgradeProgressDlg;

// What a family adds to the line-by-line transfer: how a line goes out, what is read after
// it, and how the dialogue recovers from a fault.
class TransferHooks {
 public:
  virtual ~TransferHooks() = default;
  // Writes one line (or one piece of an over-long line). False when the write failed.
  virtual bool SendLine(const char* line, uint32_t n) = 0;
  // The pause the modem is promised after each line, in milliseconds (0: none).
  virtual uint32_t PauseMs() { return 0; }
  // After each line; unsent is the number of image bytes not yet sent.
  virtual void AfterLine(uint32_t n, uint32_t unsent) {}
  // The modem reported a fault since the image was last started.
  virtual bool ModemFault() { return false; }
  // A fault happened. True: the image goes out again from its first line (the hook has set
  // the status line and the bar for it); false: the transfer gives up.
  virtual bool Recover() = 0;
};

// Sends an image to the modem line by line, unparsed, exactly as the file holds it: a line
// is everything up to and including its line feed. The loop dispatches the front end's
// events before every line and ends at once when the abort flag is raised. The pause after a
// line runs while the next one is prepared (drain, events, read), so that the write follows
// the end of the pause at once; the pause after the last line is kept too.
class LineTransfer {
 public:
  // ByLine: the bar counts bytes and moves by each line written (range 0..length).
  // ByHundredth: the bar moves by 1 for every hundredth of the image read (range 0..100).
  enum class Progress { ByLine, ByHundredth };
  enum class End { Sent, GaveUp, Aborted };

  // Holds the longest valid S-record line (514 characters and its line end) with room to
  // spare; a longer line goes out in pieces of this size.
  static constexpr uint32_t kLineBufferSize = 1024;

  LineTransfer(EngineContext& ctx, ImageFile& image, CUpgradeProgressDlg& progress,
               TransferHooks& hooks, Progress mode);

  // A failed line is acted on only when the image has ended (the loader module), not at the
  // line itself.
  void RecoverAtImageEnd() { recoverAtEnd_ = true; }

  // From the image's current position to its end: Sent when every byte went out (or the
  // image ended), GaveUp when Recover declined, Aborted on the abort flag.
  End Run();
  uint32_t BytesSent() const { return sent_; }

 private:
  void CountRead(uint32_t n);
  void Step();

  EngineContext& ctx_;
  ImageFile& image_;
  CUpgradeProgressDlg& progress_;
  TransferHooks& hooks_;
  Progress mode_;
  bool recoverAtEnd_ = false;
  uint32_t sent_ = 0;
  uint32_t sinceStep_ = 0;
  uint32_t steps_ = 0;  // bar steps taken since the image was started
  static constexpr uint32_t kSteps = 100;
  uint32_t perStep_ = 0;
  LinePause pause_;  // after the line written last
};

}  // namespace zefra
