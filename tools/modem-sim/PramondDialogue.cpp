// A Pramond 56k modem with its boot monitor: "atgboot5" brings the "Boot>" prompt, "at{a}"
// the hex programming ("Prog HEX>"); while the image comes the monitor reports every flash
// block it erases; then it programs, shows the prompt again, and "atgm" starts the modem code.
//   steps: reset, boot, hex, program-ok, prompt, start
//   --set at-boot=1         the modem is already at its prompt: "atz" gets "Boot>"
//   --set block-lines=N     a block-erase report every N image lines (16)
//   --set split-reports=1   each report comes in two pieces, split-ms (20) apart
//   --set joined-reports=1  the end of every other report comes in one piece with the whole
//                           next report ("ock 1\r\nErasing Block 2\r\n"), as a host that
//                           reads late sees them
#include "DownloadDialogue.h"
#include "FamilyDialogues.h"

namespace zefra::sim {

namespace {

class PramondDialogue : public DownloadDialogue {
 public:
  explicit PramondDialogue(const ModemOptions& options) : DownloadDialogue(options) {
    atPrompt_ = Number("at-boot", 0) != 0;
  }

 private:
  bool OnFamilyCommand(ModemLine& line, const std::string& command) override {
    if (command == "atz") {
      Say(line, "reset", atPrompt_ ? "\r\nBoot>" : "\r\nOK\r\n");
      return true;
    }
    if (command == "atgboot5") {
      atPrompt_ = true;
      Say(line, "boot", "\r\nBoot>\r\n");
      return true;
    }
    if (command == "at{a}" && atPrompt_) {
      Say(line, "hex", "Prog HEX>\r\n");
      block_ = 0;
      lines_ = 0;
      BeginImage(line);
      return true;
    }
    if (command == "atgm" && atPrompt_) {
      atPrompt_ = false;
      Say(line, "start", "Starting Modem Code\r\n");
      return true;
    }
    if (command == "at&f1" || command == "at&w") {
      line.Answer("OK");
      return true;
    }
    return false;
  }

  void OnLine(ModemLine& line, const std::string& text) override {
    // The monitor erases a block before it writes into it.
    const long perBlock = Number("block-lines", 16);
    const Taken taken = TakeImageLine(line, text);
    if (taken == Taken::Dropped) return;
    if (perBlock > 0 && lines_ % perBlock == 0) ReportBlock(line);
    ++lines_;
    if (taken != Taken::End) return;
    // A report still cut short is finished before the monitor programs.
    if (!heldBack_.empty()) line.Send(heldBack_, false);
    heldBack_.clear();
    const bool ok = EndImage(line);
    if (ok) {
      Say(line, "program-ok", "Program was successful\r\n", ProgramMs());
      Say(line, "prompt", "Boot>\r\n", ProgramMs() + 30);
    }
    Done(line, ok);
  }

  void ReportBlock(ModemLine& line) {
    const std::string report = "Erasing Block " + std::to_string(++block_) + "\r\n";
    const size_t cut = 10;  // "Erasing Bl" | "ock 3\r\n"
    if (Number("joined-reports", 0)) {
      if (heldBack_.empty()) {
        line.Send(report.substr(0, cut), false);
        heldBack_ = report.substr(cut);
      } else {
        line.Send(heldBack_ + report, false);
        heldBack_.clear();
      }
      return;
    }
    if (!Number("split-reports", 0)) {
      line.Send(report, false);
      return;
    }
    line.Send(report.substr(0, cut), false);
    line.SendAfter(static_cast<uint32_t>(Number("split-ms", 20)), report.substr(cut));
  }

  void OnImageDropped(ModemLine& line) override {
    lines_ = 0;
    heldBack_.clear();
    line.Send("Boot>\r\n", false);
  }

  bool atPrompt_ = false;
  int block_ = 0;
  std::string heldBack_;  // the end of a report that comes with the next one
  long lines_ = 0;  // image lines of this pass before the current one
};

}  // namespace

std::unique_ptr<ModemDialogue> MakePramondDialogue(const ModemOptions& options) {
  return std::make_unique<PramondDialogue>(options);
}

}  // namespace zefra::sim
