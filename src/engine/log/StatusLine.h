#pragma once
#include <string>

namespace zefra {

struct RunState;

extern const char* const kStatusReady;        // "Ready"
extern const char* const kStatusInProgress;   // "Firmware upgrade in progress......."
extern const char* const kStatusPassed;       // "Firmware upgrade PASSED......"
extern const char* const kStatusFailed;       // "Firmware upgrade FAILED......"

// The text the status line shows for the run state; empty when it keeps its previous text
// (modems detected, no run in progress or finished).
std::string ChooseStatusText(const RunState& run);

// Lines that report trouble are shown in red.
bool IsTroubleLine(const std::string& line);

}  // namespace zefra
