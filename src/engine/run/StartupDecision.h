#pragma once
#include <string>
#include <vector>

#include "core/AppState.h"

namespace zefra {

enum class StartupDocAction { NewUntitled, Open };

struct StartupDecision {
  AppState app;
  StartupDocAction action = StartupDocAction::NewUntitled;
  std::string openPath;
};

// The role, the operation mode and the first document, from the program's own file, its
// arguments and the current directory.
//
// The program is the builder when its base name without extension, lower-cased, is "zefra";
// any other name is an upgrade executable, which opens its own file. An argument that starts
// with "/" or "-" and holds no further "/" is a switch; the others name the settings file
// (joined by single spaces, as one command text). The first switch that starts with "/"
// selects manual operation when its next character is m or M; in the builder it also ends
// the command text (later arguments are dropped). In the builder, a first argument "-e",
// "/e" (any case, anything may follow) asks for a new untitled document.
//
// programPath: the executable's real path; args: the arguments after the program name.
// A relative programPath or file name is taken relative to currentDir.
StartupDecision DecideStartup(const std::string& programPath, const std::vector<std::string>& args,
                              const std::string& currentDir);

// The real path of the running program: /proc/self/exe where the system offers it, else
// argv0 made absolute.
std::string RealProgramPath(const char* argv0);

}  // namespace zefra
