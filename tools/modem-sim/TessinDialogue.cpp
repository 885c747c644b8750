// A Tessin modem: "at**0" starts its download; it takes a loader module, asks for the
// firmware, and takes the firmware again from the start after a flush line.
//   steps: initiated, flash-code, reload, programmed
//   --set loader-image=PATH keeps the received loader module
#include "DownloadDialogue.h"
#include "FamilyDialogues.h"

namespace zefra::sim {

namespace {

const std::string kFlushLine(32, 'f');

bool IsFlushLine(const std::string& text) {
  size_t end = text.find_first_of("\r\n");
  return end == kFlushLine.size() && text.compare(0, end, kFlushLine) == 0;
}

class TessinDialogue : public DownloadDialogue {
 public:
  using DownloadDialogue::DownloadDialogue;

 private:
  enum class Phase { Command, Loader, Firmware };

  bool OnFamilyCommand(ModemLine& line, const std::string& command) override {
    if (command != "at**0") return false;
    Say(line, "initiated", "Download initiated ..\r\n");
    phase_ = Phase::Loader;
    BeginImage(line, "loader-image");
    return true;
  }

  void OnLine(ModemLine& line, const std::string& text) override {
    if (phase_ == Phase::Firmware && IsFlushLine(text)) {
      RestartImage();
      Say(line, "reload", "Download ERROR, Re-Load\r\n");
      return;
    }
    if (TakeImageLine(line, text) != Taken::End) return;
    if (phase_ == Phase::Loader) {
      EndImage(line);
      phase_ = Phase::Firmware;
      Say(line, "flash-code", "Download flash code ..\r\n", 50);
      BeginImage(line, "image");
      return;
    }
    const bool ok = EndImage(line);
    phase_ = Phase::Command;
    if (ok) Say(line, "programmed", "Device successfully programmed\r\n", ProgramMs());
    Done(line, ok);
  }

  void OnImageDropped(ModemLine&) override { phase_ = Phase::Command; }

  Phase phase_ = Phase::Command;
};

}  // namespace

std::unique_ptr<ModemDialogue> MakeTessinDialogue(const ModemOptions& options) {
  return std::make_unique<TessinDialogue>(options);
}

}  // namespace zefra::sim
