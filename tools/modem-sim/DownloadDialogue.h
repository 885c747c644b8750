#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "ModemDialogue.h"

namespace zefra::sim {

// What every family's download dialogue shares: taking the image line by line while it holds
// the line, checking each record's checksum, keeping the received image, the answers with
// their delays, and the faults a test or a support engineer can ask for with --set (every key
// read here or in a family's dialogue has its row in SimSettings.cpp).
class DownloadDialogue : public ModemDialogue {
 public:
  explicit DownloadDialogue(const ModemOptions& options);

  bool OnCommand(ModemLine& line, const std::string& command, const std::string& raw) final;
  void OnData(ModemLine& line, const std::string& bytes) final;
  void OnTimer(ModemLine& line, int id) final;

 protected:
  // A command line in command mode (see ModemDialogue::OnCommand).
  virtual bool OnFamilyCommand(ModemLine& line, const std::string& command) = 0;
  // A whole line (up to its line feed) arrived while the dialogue holds the line.
  virtual void OnLine(ModemLine& line, const std::string& text) = 0;
  // A timer of the family's own (ids from 100 up).
  virtual void OnFamilyTimer(ModemLine& line, int id) {}
  // The image failed in the middle (the error-at-line fault): the family goes back to where
  // a new download request is awaited.
  virtual void OnImageDropped(ModemLine& line) {}

  // Takes the line and starts a new image; key names the setting that holds where to save
  // it ("image", "loader-image").
  void BeginImage(ModemLine& line, const std::string& key = "image");
  // Forgets the image received so far (the host starts it again).
  void RestartImage();
  enum class Taken { More, End, Dropped };
  // One line of the image: kept, checked, and the line faults applied. End when it was an
  // end record (S7, S8, S9); Dropped when a fault ended the image.
  Taken TakeImageLine(ModemLine& line, const std::string& text);
  // The image is complete: saved, noted; true when every line was well-formed.
  bool EndImage(ModemLine& line);
  // Sends text afterMs from now, unless the step is silenced (or the modem went quiet);
  // "ERROR" instead for the step the error-at setting names.
  void Say(ModemLine& line, const std::string& step, const std::string& text,
           uint32_t afterMs = 0);
  // Programming is over: the command interpreter has the line again; with a linger time the
  // dialogue ends after it, else the modem goes on serving.
  void Done(ModemLine& line, bool ok);

  std::string Setting(const std::string& key, const std::string& fallback = {}) const;
  long Number(const std::string& key, long fallback) const;
  uint32_t ProgramMs() const { return static_cast<uint32_t>(Number("program-ms", 300)); }
  int Passes() const { return passes_; }

 private:
  static constexpr int kFinishTimer = 1;
  static constexpr int kIdleTimer = 2;

  // Download mode ends after idle-ms without a byte from the host, as a modem's does: an
  // upgrade broken off in the middle leaves the modem answering AT commands again.
  void ArmIdleTimer(ModemLine& line, uint32_t ms);
  void OnIdleTimer(ModemLine& line);

  ModemOptions options_;
  int number_;            // this dialogue's modem, counted from 1 in the process
  std::string pending_;   // bytes of a line not yet ended
  std::string image_;
  std::string imageKey_ = "image";
  int lines_ = 0;
  int badLines_ = 0;
  int passes_ = 0;        // images begun
  int errorsLeft_ = 0;
  bool mute_ = false;
  bool afterCommand_ = false;  // the next data byte may be the command's line feed
  bool ok_ = false;
  bool idleArmed_ = false;
  std::chrono::steady_clock::time_point lastData_{};
};

// How long download mode waits for the host's next byte before it gives up (idle-ms).
constexpr long kDefaultIdleMs = 5000;

// Recognises the end record that closes an image.
bool IsEndRecord(const std::string& line);

}  // namespace zefra::sim
