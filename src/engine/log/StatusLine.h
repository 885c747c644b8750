#pragma once
#include <string>

namespace zefra {

struct RunState;

extern const char* const kStatusReady;        // "Ready"
extern const char* const kStatusInProgress;   // "Firmware upgrade in progress......."
extern const char* const kStatusPassed;       // "Firmware upgrade PASSED......"
extern const char* const kStatusFailed;       // "Firmware upgrade FAILED......"

// The text the status line shows for the run state: the outcome of a finished run, the run in
// progress, else "Ready". Empty while a run the person aborted unwinds: the status line keeps
// the abort text.
std::string ChooseStatusText(const RunState& run);

// Lines that report trouble are shown in red.
bool IsTroubleLine(const std::string& line);

}  // namespace zefra
