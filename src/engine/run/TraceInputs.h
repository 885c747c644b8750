#pragma once
#include <string>
#include <vector>

namespace zefra {

// Opening the trace empties its file, so it must never be a file the run reads.

// What a run from this settings file or upgrade executable reads: the file itself and the
// images a settings file names (relative to its folder). An upgrade executable carries its
// images; a file that cannot be read is just itself.
std::vector<std::string> FilesReadFrom(const std::string& settingsOrPackage);

// The first of `inputs` that tracePath names, by identity (device and inode, links followed,
// hard links included), or "" when none (a trace file that does not exist yet names none).
std::string InputNamedByTrace(const std::string& tracePath, const std::vector<std::string>& inputs);

}  // namespace zefra
