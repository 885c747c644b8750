#include "protocols/LineTransfer.h"

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "core/ProgressWindow.h"
#include "package/ZefraDoc.h"
#include "protocols/ImageFile.h"

namespace zefra {

LineTransfer::LineTransfer(EngineContext& ctx, ImageFile& image, CUpgradeProgressDlg& progress,
                           TransferHooks& hooks, Progress mode)
    : ctx_(ctx), image_(image), progress_(progress), hooks_(hooks), mode_(mode),
      perStep_(image.Length() / 100), pause_(ctx) {}

void LineTransfer::CountRead(uint32_t n) {
  // One step for every perStep_ bytes read; an image under 100 bytes steps on every byte.
  sinceStep_ += n;
  const uint32_t per = perStep_ ? perStep_ : 1;
  while (sinceStep_ >= per) {
    Step();
    sinceStep_ -= per;
  }
}

void LineTransfer::Step() {
  // The step rounds down, so an image holds up to twice a hundred of them; the bar is full
  // at a hundred, and a step past it would show the percentage of a position beyond it.
  if (steps_ >= kSteps) return;
  ++steps_;
  progress_.AdvanceBar(1);
}

LineTransfer::End LineTransfer::Run() {
  const CZefraDoc& doc = ctx_.doc;
  char line[kLineBufferSize];
  const uint32_t length = image_.Length();
  bool faultPending = false;
  sent_ = 0;
  sinceStep_ = 0;
  steps_ = 0;
  pause_.Cancel();
  UpgradeTrail& trail = ctx_.trail;
  // After a loss of the port the trail keeps where the run was when it went.
  const auto follow = [&trail] { return !trail.portLost; };
  if (follow()) {
    trail.image = image_.Name();
    trail.imageLine = 0;
    trail.imageEnded = false;
  }
  trail.inImage = true;
  struct LeaveImage {
    UpgradeTrail& trail;
    ~LeaveImage() { trail.inImage = false; }
  } leave{trail};
  while (!doc.m_bAbortRequested) {
    ctx_.ui.PumpWaitingMessages();
    const uint32_t n = image_.ReadLine(line, kLineBufferSize);
    if (mode_ == Progress::ByHundredth) CountRead(n);

    bool more = true;
    bool fault = false;
    if (n == 0) {
      more = false;
      fault = faultPending;
    } else {
      sent_ += n;
      pause_.Finish();
      if (doc.m_bAbortRequested) return End::Aborted;
      if (follow()) ++trail.imageLine;
      const bool written = hooks_.SendLine(line, n);
      pause_.Start(hooks_.PauseMs());
      if (mode_ == Progress::ByLine) progress_.AdvanceBar(static_cast<int>(n));
      progress_.ShowBytes(sent_, length);
      if (sent_ >= length) more = false;
      hooks_.AfterLine(n, length > sent_ ? length - sent_ : 0);
      const bool failed = !written || hooks_.ModemFault();
      if (recoverAtEnd_) faultPending = faultPending || failed;
      else fault = failed;
    }

    if (fault) {
      // A line cut short by the abort is no reason to try again.
      if (doc.m_bAbortRequested) return End::Aborted;
      pause_.Finish();
      faultPending = false;
      if (!hooks_.Recover()) return End::GaveUp;
      sent_ = 0;
      sinceStep_ = 0;
      steps_ = 0;
      if (follow()) trail.imageLine = 0;
      image_.Rewind();
      more = true;
    }
    if (!more) {
      pause_.Finish();
      if (follow()) trail.imageEnded = !doc.m_bAbortRequested;
      return doc.m_bAbortRequested ? End::Aborted : End::Sent;
    }
  }
  return End::Aborted;
}

}  // namespace zefra
