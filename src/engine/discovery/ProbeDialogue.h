#pragma once
#include <memory>

#include "discovery/ModemValidator.h"
#include "serial/PortDialogue.h"

namespace zefra {

class CZefraDoc;

// One port's part of probing, from the moment it was opened: "at&f", then "ats0=0", for
// "OK"; a modem that answers is identified quietly; then the port is closed and followed
// by its pause. A port that refused the probe settings only gets its longer pause.
class ProbeDialogue : public PortDialogue {
 public:
  enum class Start { Configured, Refused };
  ProbeDialogue(const CZefraDoc& doc, Start start);
  DialogueStep Next(int lastOutcome) override;

  bool Answered() const { return answered_; }
  // The modem was identified as the configured product (and there was something to check).
  bool Identified() const { return identified_; }
  // The settings held nothing to identify a modem with.
  bool Unchecked() const { return validation_.Unchecked(); }

 private:
  enum class State { FirstCommand, FirstAnswer, SecondCommand, SecondAnswer, Validating,
                     Closed, Over };
  DialogueStep Finish();

  ValidationDialogue validation_;
  State state_;
  bool answered_ = false;
  bool identified_ = false;
  bool refused_;
};

}  // namespace zefra
