/*
 * Runs the part of a download dialogue that every family shares. Commands in command mode reach
 * the family through OnCommand. After BeginImage takes the line, OnData cuts the raw bytes into
 * lines for the family's OnLine, which passes each one to TakeImageLine and, at an end record,
 * calls EndImage and Done. Timers come back through OnTimer: the idle timer ends a download the
 * host stopped feeding, the finish timer ends the dialogue after a linger time, and other ids go
 * to the family. Faults chosen by settings are applied along the way, and once mute_ is set,
 * commands, Say's answers and image lines are all swallowed.
 */
#include "DownloadDialogue.h"

#include <atomic>
#include <chrono>
#include <fstream>

#include "SRecord.h"

namespace zefra::sim {

namespace {
// Shared by every dialogue in the process and atomic because each modem runs on its own thread;
// each constructor takes the next value, so the first dialogue made is 1.
std::atomic<int> dialoguesMade{0};
}  // namespace

// Only the first two characters are looked at, so "S7", "S8" or "S9" ends an image even when the
// rest of the record is malformed.
bool IsEndRecord(const std::string& line) {
  return line.size() >= 2 && line[0] == 'S' && (line[1] == '7' || line[1] == '8' || line[1] == '9');
}

DownloadDialogue::DownloadDialogue(const ModemOptions& options)
    : options_(options), number_(++dialoguesMade) {
  // With error-times unset, the error-at-line fault fires once in this dialogue's life.
  errorsLeft_ = static_cast<int>(Number("error-times", 1));
}

std::string DownloadDialogue::Setting(const std::string& key, const std::string& fallback) const {
  auto it = options_.settings.find(key);
  return it == options_.settings.end() ? fallback : it->second;
}

// A missing, empty or unparsable value gives the fallback; std::stol reads leading digits, so
// "12ms" gives 12, and out-of-range values are caught too.
long DownloadDialogue::Number(const std::string& key, long fallback) const {
  const std::string v = Setting(key);
  if (v.empty()) return fallback;
  try {
    return std::stol(v);
  } catch (...) {
    return fallback;
  }
}

bool DownloadDialogue::OnCommand(ModemLine& line, const std::string& command,
                                 const std::string&) {
  // Returning true claims the command, so the simulator's plain answer is not sent either.
  if (mute_) return true;  // a modem that went quiet answers nothing at all
  // A command ends at its carriage return; the line feed behind it is no part of an image.
  afterCommand_ = true;
  return OnFamilyCommand(line, command);
}

void DownloadDialogue::OnData(ModemLine& line, const std::string& bytes) {
  lastData_ = std::chrono::steady_clock::now();
  // Only the first byte of the first chunk after a command is dropped, and only when it is a line
  // feed; every command sets the flag again.
  const bool skipLf = afterCommand_ && !bytes.empty() && bytes[0] == '\n';
  afterCommand_ = false;
  pending_.append(bytes, skipLf ? 1 : 0, std::string::npos);
  size_t lf;
  while ((lf = pending_.find('\n')) != std::string::npos) {
    const std::string text = pending_.substr(0, lf + 1);
    pending_.erase(0, lf + 1);
    // While muted, lines are still cut out of pending_ and then thrown away.
    if (mute_) continue;
    OnLine(line, text);
  }
}

void DownloadDialogue::OnTimer(ModemLine& line, int id) {
  // ok_ is what Done last recorded, false if Done never ran.
  if (id == kFinishTimer) line.Finish(ok_);
  else if (id == kIdleTimer) OnIdleTimer(line);
  else OnFamilyTimer(line, id);
}

void DownloadDialogue::ArmIdleTimer(ModemLine& line, uint32_t ms) {
  // Keeps at most one idle timer pending; OnIdleTimer clears the flag before it may arm again.
  if (idleArmed_) return;
  idleArmed_ = true;
  line.SetTimer(ms, kIdleTimer);
}

void DownloadDialogue::OnIdleTimer(ModemLine& line) {
  idleArmed_ = false;
  // Nothing to do once the line was given back (Done or the error fault).
  if (!line.LineTaken()) return;
  const auto idle = std::chrono::milliseconds(Number("idle-ms", kDefaultIdleMs));
  const auto quiet = std::chrono::steady_clock::now() - lastData_;
  // Data came meanwhile, so wait the rest: with idle 5000 ms and 3199.6 ms quiet, ceil gives 1801
  // ms.
  if (quiet < idle) {
    ArmIdleTimer(line, static_cast<uint32_t>(
                           std::chrono::ceil<std::chrono::milliseconds>(idle - quiet).count()));
    return;
  }
  RestartImage();
  line.ReleaseLine();
  line.Note("download-timed-out", "yes");
  OnImageDropped(line);
}

void DownloadDialogue::BeginImage(ModemLine& line, const std::string& key) {
  imageKey_ = key;
  RestartImage();
  ++passes_;
  line.TakeLine();
  lastData_ = std::chrono::steady_clock::now();
  const long idleMs = Number("idle-ms", kDefaultIdleMs);
  // An idle-ms of 0 or below turns the timeout off for this image.
  if (idleMs > 0) ArmIdleTimer(line, static_cast<uint32_t>(idleMs));
}

void DownloadDialogue::RestartImage() {
  image_.clear();
  pending_.clear();
  lines_ = 0;
  badLines_ = 0;
}

DownloadDialogue::Taken DownloadDialogue::TakeImageLine(ModemLine& line,
                                                        const std::string& text) {
  image_ += text;
  ++lines_;
  // When the first line had come, for whoever times a transfer (steady clock, nanoseconds).
  if (lines_ == 1)
    line.Note((imageKey_ == "image" ? "" : imageKey_ + "-") + "began-ns",
              std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count()));
  // A bad line is still kept and counted; the image goes on, and only EndImage's result reports
  // it.
  if (!CheckSRecordLine(text)) ++badLines_;
  // Each fault key defaults to 0, and lines_ is at least 1 here, so an unset fault never matches;
  // when two faults name the same line, only the first checked applies.
  if (lines_ == Number("hangup-at-line", 0)) {
    line.Note("hung-up-at-line", std::to_string(lines_));
    line.HangUp();
    return Taken::Dropped;
  }
  if (lines_ == Number("stop-at-line", 0)) {
    mute_ = true;
    line.Note("stopped-at-line", std::to_string(lines_));
    return Taken::Dropped;
  }
  if (lines_ == Number("error-at-line", 0) && errorsLeft_ > 0) {
    --errorsLeft_;
    // Not delayed: the ERROR goes out without the answer delay.
    line.Send("ERROR\r\n", false);
    RestartImage();
    line.ReleaseLine();
    OnImageDropped(line);
    return Taken::Dropped;
  }
  return IsEndRecord(text) ? Taken::End : Taken::More;
}

bool DownloadDialogue::EndImage(ModemLine& line) {
  const std::string key = imageKey_ == "image" ? std::string() : imageKey_ + "-";
  line.Note(key + "lines", std::to_string(lines_));
  line.Note(key + "bad-lines", std::to_string(badLines_));
  line.Note(key + "bytes", std::to_string(image_.size()));
  // When the last line came, for whoever times a transfer (steady clock, nanoseconds).
  line.Note(key + "ended-ns",
            std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count()));
  // The setting named by imageKey_ holds the save path; the first "{n}" becomes number_, so
  // "img-{n}.s19" is "img-3.s19" for the third dialogue.
  std::string path = Setting(imageKey_);
  if (!path.empty()) {
    const size_t at = path.find("{n}");
    if (at != std::string::npos) path.replace(at, 3, std::to_string(number_));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << image_;
    // The path is noted only when the stream is still good after the write.
    if (out) line.Note(imageKey_, path);
  }
  // The result depends only on the checksums, not on whether saving worked.
  return badLines_ == 0;
}

void DownloadDialogue::Say(ModemLine& line, const std::string& step, const std::string& text,
                           uint32_t afterMs) {
  if (mute_ || Setting("silent-at") == step) return;
  // A modem that says it failed, and may still go on to its next step.
  const std::string said = Setting("error-at") == step ? std::string("\r\nERROR\r\n") : text;
  // With afterMs 0, Send uses its default and waits the modem's answer delay.
  if (afterMs) line.SendAfter(afterMs, said);
  else line.Send(said);
}

void DownloadDialogue::Done(ModemLine& line, bool ok) {
  ok_ = ok;
  line.ReleaseLine();
  line.Note("programmed", ok ? "yes" : "no");
  // Without a linger setting no finish timer is set and the dialogue stays open; an unparsable
  // value lingers 0 ms.
  if (!Setting("linger").empty())
    line.SetTimer(static_cast<uint32_t>(Number("linger", 0)), kFinishTimer);
}

}  // namespace zefra::sim
