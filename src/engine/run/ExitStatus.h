#pragma once

namespace zefra {

class CZefraDoc;
struct AppState;

// The exit status of every Zefra program, zefra-cli's and the window programs' alike: the
// tools that push updates to many machines judge an upgrade executable by it alone.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;        // failed, refused, cancelled, or no upgrade ran
constexpr int kExitUsage = 2;         // a usage error
constexpr int kExitInterrupted = 130;  // aborted at the person's request (128 + SIGINT)
constexpr int kExitTerminated = 143;   // aborted by a service manager's stop (128 + SIGTERM)

// What a window program ends with once its window has closed. A start that is there to
// upgrade (an upgrade executable, or a settings file opened in automatic operation) ends with
// 0 only when its last run ended "Firmware upgrade successful", with 130 when the person
// aborted that run, and with 1 otherwise, no run at all included. A builder in manual
// operation ends with 0: what its tries of an upgrade gave is in its log.
int WindowExitStatus(const CZefraDoc& doc, const AppState& app);

}  // namespace zefra
