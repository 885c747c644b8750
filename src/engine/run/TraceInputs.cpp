/*
 * Decides whether a serial trace may be opened at a given path. The files a run reads are gathered
 * first: the settings or package file itself, plus the loader module and firmware images its
 * record names, placed in that file's folder. A trace path is then refused when it is the same
 * file as any of them, or when another process already traces into it. WhyStartupTraceIsRefused
 * chains these steps for the program file and each command-line argument. Each check returns ""
 * when the trace passes, and a sentence for the person otherwise.
 */
#include "run/TraceInputs.h"

#include "core/Platform.h"
#include "package/Archive.h"
#include "package/FileIdentity.h"
#include "package/FileNames.h"
#include "package/SettingsFile.h"
#include "serial/SerialTrace.h"

namespace zefra {

std::vector<std::string> FilesReadFrom(const std::string& settingsOrPackage) {
  // The file itself is always listed, so a file that is not an archive, or cannot be read, is
  // still guarded.
  std::vector<std::string> files{settingsOrPackage};
  Archive ar(settingsOrPackage, Archive::Mode::Load);
  int version = 0;
  std::string module, firmware;
  // A missing version tag, a version of 0, or unreadable names each stop here with only the file
  // itself listed.
  if (!ar.IsOpen() || !ReadVersionTag(ar, version) || version == 0 ||
      !ReadRecordFileNames(ar, version, module, firmware))
    return files;
  // Image names are resolved against the folder of the path the archive reports, not the current
  // folder.
  const std::string folder =
      platform::Utf8FromPath(platform::PathFromUtf8(ar.GetFilePath()).parent_path());
  for (const std::string& name : {module, firmware}) {
    // An empty name adds nothing; for example, a record with no loader module lists only the
    // firmware image.
    if (!name.empty()) files.push_back(ImagePathOf(name, folder));
  }
  return files;
}

std::string InputNamedByTrace(const std::string& tracePath,
                              const std::vector<std::string>& inputs) {
  // By file identity, not inode numbers: those are all 0 on Windows.
  for (const std::string& input : inputs) {
    if (IsSameFile(input, tracePath)) return input;
  }
  return "";
}

std::string WhyTraceIsRefused(const std::string& shown, const std::string& tracePath,
                              const std::vector<std::string>& inputs) {
  // The first input that matches is the one named in the message.
  const std::string input = InputNamedByTrace(tracePath, inputs);
  if (input.empty()) return "";
  return shown + " is the same file as " + input +
         ", which this command reads; give the trace another name";
}

std::string WhyTraceIsInUse(const std::string& shown, const std::string& tracePath) {
  // WriterOf gives "" when no process is tracing into this file.
  const std::string writer = SerialTrace::WriterOf(tracePath);
  if (writer.empty()) return "";
  return shown + " is in use by " + writer + ", which traces into it; give the trace another name";
}

std::string WhyStartupTraceIsRefused(const std::string& trace, const std::string& programPath,
                                     const std::vector<std::string>& args) {
  if (trace.empty()) return std::string();
  // The program's own file is guarded as well as every file named on the command line.
  std::vector<std::string> inputs = FilesReadFrom(programPath);
  for (const std::string& arg : args) {
    const std::vector<std::string> files = FilesReadFrom(arg);
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  const std::string shown = "ZEFRA_TRACE=" + trace;
  const std::string why = WhyTraceIsRefused(shown, trace, inputs);
  // A clash with an input is reported in preference to an in-use trace; the in-use check runs only
  // when no input matches.
  return why.empty() ? WhyTraceIsInUse(shown, trace) : why;
}

}  // namespace zefra
