// A PC Card Veloma modem: "at%rom" starts its download, answered "Ready"; after the image it
// says " SUCCESSFUL" and "OK". "at-i3" gives its revision (also outside a download).
//   steps: ready, successful, ok, revision
//   --set revision=TEXT  the revision line (default "Version 3.20")
//   --set bitpump=TEXT   a second line of the revision answer (a bit pump that wants a
//                        note to the user starts with a letter and a 4, e.g. "P4")
#include "DownloadDialogue.h"
#include "FamilyDialogues.h"

namespace zefra::sim {

namespace {

class PcCardDialogue : public DownloadDialogue {
 public:
  using DownloadDialogue::DownloadDialogue;

 private:
  bool OnFamilyCommand(ModemLine& line, const std::string& command) override {
    if (command == "at-i3") {
      std::string answer = "\r\n" + Setting("revision", "Version 3.20") + "\r\n";
      const std::string bitPump = Setting("bitpump");
      if (!bitPump.empty()) answer += bitPump + "\r\n";
      Say(line, "revision", answer + "\r\nOK\r\n");
      return true;
    }
    if (command != "at%rom" && command != "at!flash") return false;
    Say(line, "ready", "Ready\r\n");
    BeginImage(line);
    return true;
  }

  void OnLine(ModemLine& line, const std::string& text) override {
    if (TakeImageLine(line, text) != Taken::End) return;
    const bool ok = EndImage(line);
    if (ok) {
      Say(line, "successful", " SUCCESSFUL\r\n", ProgramMs());
      Say(line, "ok", "\r\nOK\r\n", ProgramMs() + 20);
    }
    Done(line, ok);
  }
};

}  // namespace

std::unique_ptr<ModemDialogue> MakePcCardDialogue(const ModemOptions& options) {
  return std::make_unique<PcCardDialogue>(options);
}

}  // namespace zefra::sim
