#pragma once
#include <optional>

namespace zefra {

class CZefraDoc;
struct AppState;

// The inputs of the enabling rules: settings loaded, upgrade in progress, commands enabled
// (manual operation), upgrade mode, log not empty, settings changed, abort requested, print
// preview shown.
struct CommandFlags {
  bool L = false, P = false, C = false, U = false, N = false, S = false, A = false, V = false;
};
CommandFlags FlagsOf(const CZefraDoc& doc, const AppState& app);

// Whether the rule of command `id` enables it (while the print preview is shown, as in the
// frame's preview mode, nothing but About is offered); nothing for a command without a rule of its
// own (framework commands, the recent files).
std::optional<bool> RuleEnables(int id, const CommandFlags& f);

}  // namespace zefra
