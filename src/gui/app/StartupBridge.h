#pragma once
#include <string>
#include <vector>

#include "run/AppState.h"

namespace zefra::gui {

// INTERIM mirror of the engine's start-up decision until it lands.
enum class StartupDocAction { NewUntitled, Open };
struct StartupDecision {
  AppState app;
  StartupDocAction action = StartupDocAction::NewUntitled;
  std::string openPath;
};

StartupDecision DecideStartupForGui(const std::string& programPath,
                                    const std::vector<std::string>& args,
                                    const std::string& currentDir);

}  // namespace zefra::gui
