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

// "" when a trace at tracePath spares every file of `inputs`; otherwise why it is refused:
// "SHOWN is the same file as INPUT, which this command reads; give the trace another name",
// SHOWN being how the person named the trace ("--trace t.txt", "ZEFRA_TRACE=t.txt").
std::string WhyTraceIsRefused(const std::string& shown, const std::string& tracePath,
                              const std::vector<std::string>& inputs);

// "" when no other process traces into tracePath; otherwise why it is refused:
// "SHOWN is in use by zefra-cli (pid 4242), which traces into it; give the trace another name".
std::string WhyTraceIsInUse(const std::string& shown, const std::string& tracePath);

// The check of a window program's start: the trace ZEFRA_TRACE names (trace, "" when unset)
// must spare the program's own file and the files named on its command line, with their
// images, and be no other run's trace. "" when it does.
std::string WhyStartupTraceIsRefused(const std::string& trace, const std::string& programPath,
                                     const std::vector<std::string>& args);

}  // namespace zefra
