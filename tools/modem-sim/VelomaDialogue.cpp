// A Veloma modem (and each modem of a Calvent rack): "at%rom" or "at!flash" starts its
// download, answered "Ready"; after the image it reports erasing, programming and completion.
//   steps: ready, erasing, programming, complete
//   --set flash-rate=BPS  takes the download only while the host's line runs at BPS
//                         (other rates get "ERROR"), as a modem that needs 19,200 bps
//   --set complete-early=1  "Complete" comes at once after the image, ahead of "Erasing"
//                         and "Programming"
#include <cctype>

#include "DownloadDialogue.h"
#include "FamilyDialogues.h"

namespace zefra::sim {

namespace {

bool IsDownloadCommand(const std::string& command) {
  return command == "at%rom" || command == "at!flash";
}

class VelomaDialogue : public DownloadDialogue {
 public:
  using DownloadDialogue::DownloadDialogue;

 private:
  bool OnFamilyCommand(ModemLine& line, const std::string& command) override {
    if (!IsDownloadCommand(command)) return false;
    const long rate = Number("flash-rate", 0);
    if (rate && line.HostRate() != static_cast<uint32_t>(rate)) {
      line.Answer("ERROR");
      return true;
    }
    Say(line, "ready", "Ready\r\n");
    BeginImage(line);
    return true;
  }

  void OnLine(ModemLine& line, const std::string& text) override {
    // A host that restarts the download while it holds the line.
    std::string command = text.substr(0, text.find_first_of("\r\n"));
    for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (IsDownloadCommand(command)) {
      RestartImage();
      Say(line, "ready", "Ready\r\n");
      return;
    }
    if (TakeImageLine(line, text) != Taken::End) return;
    const bool ok = EndImage(line);
    if (ok) {
      const uint32_t ms = ProgramMs();
      if (Number("complete-early", 0)) Say(line, "complete", "Complete\r\n", 1);
      Say(line, "erasing", "Erasing\r\n", ms / 6 + 1);
      Say(line, "programming", "Programming\r\n", ms / 3 + 2);
      if (!Number("complete-early", 0)) Say(line, "complete", "Complete\r\n", ms + 3);
    }
    Done(line, ok);
  }
};

}  // namespace

std::unique_ptr<ModemDialogue> MakeVelomaDialogue(const ModemOptions& options) {
  return std::make_unique<VelomaDialogue>(options);
}

}  // namespace zefra::sim
