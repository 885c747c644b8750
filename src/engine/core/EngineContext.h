#pragma once
#include "core/UpgradeTrail.h"

namespace zefra {

class CZefraDoc;
struct AppState;
class FrontEnd;
class Clock;
class SerialPortFactory;  // opens "COMn" through the port map (serial/)
class Telephony;          // the line devices of the system (discovery/)

// What every engine subsystem works with: the document, the application flags, the person
// (through the front end) and the machine (through its small interfaces).
struct EngineContext {
  CZefraDoc& doc;
  AppState& app;
  FrontEnd& ui;
  Clock& clock;
  SerialPortFactory& ports;
  Telephony& telephony;
  UpgradeTrail trail{};  // where the run got to on the line
};

}  // namespace zefra
