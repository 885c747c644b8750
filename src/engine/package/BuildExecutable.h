#pragma once
#include <string>
#include <vector>

#include "package/Archive.h"
#include "package/PackageVerify.h"

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct AppState;

// The program file a build copies as the program part of every upgrade executable, looked up
// beside the settings file: the builder program itself.
extern const char* const kBuilderProgramName;  // "zefra" ("zefra.exe" on Windows)

// The texts of the command.
extern const char* const kMsgNoFirmwareFiles;   // "No firmware files selected" (Tessin)
extern const char* const kMsgNoFirmwareFile;    // "No firmware file selected"
extern const char* const kCaptionUserError;     // "User Error"
extern const char* const kCaptionBuildExe;      // "Build Executable"
extern const char* const kCaptionFileWriteError;  // "File Write Error"

// Step 1 of the command: the S-record names the family needs are set (neither empty nor
// "NOFILE"). Otherwise tells the person ("User Error") and returns false.
bool CheckFirmwareFilesSelected(const CZefraDoc& doc, FrontEnd& ui);

// The default name of the executable: the document title cut at its first ".zsp" (exact
// case; the whole title without one) goes to m_szExeBaseName; the name proposed is that in
// lower case, and "upgrade" in place of the reserved "zefra".
std::string DefaultExecutableName(CZefraDoc& doc, const std::string& documentTitle);

// The output's title (file name without directory and last extension, lower case) is the
// reserved "zefra": tells the person ("File Write Error") and returns true.
bool RefuseReservedName(FrontEnd& ui, const std::string& title);

// The input of the build (program part, settings file, loader module for Tessin, firmware;
// relative names in the settings folder) that outputPath is, found by device and inode;
// empty when it is none. Writing there would destroy what is being read.
std::string BuildInputAt(const CZefraDoc& doc, const std::string& documentPath,
                         const std::string& programFile, const std::string& outputPath);

// The output is one of the build's inputs: tells the person ("File Write Error", naming the
// file and which input it is) and returns true.
bool RefuseBuildInputAsOutput(const CZefraDoc& doc, FrontEnd& ui, const std::string& documentPath,
                              const std::string& programFile, const std::string& outputPath);

// Writes the package into a store archive: the program part (programFile, relative names
// resolve in the settings directory), the settings file at documentPath, the loader module
// (Tessin only), the firmware, each behind its block, and the trailer. Sources are copied in
// blocks of 8100 bytes and each block records the bytes actually copied; the loader module
// and the firmware must be well-formed S-record images. Sets the five sizes, the module
// block flag and m_bPackageValid (1 only when every piece was written); `written` receives
// the pieces with their offsets. A source that cannot be opened or read, is larger than a
// block can record, or is not a well-formed image is told to the person and ends the build;
// a failed write leaves the archive failed for the caller to report. A load archive only
// resets the bookkeeping.
void WriteUpgradeExecutable(CZefraDoc& doc, FrontEnd& ui, Archive& ar,
                            const std::string& documentPath,
                            const std::string& programFile = kBuilderProgramName,
                            std::vector<WrittenPiece>* written = nullptr);

// Steps 5 to 9 of the command for an output path already chosen: m_strExeOutputPath, the
// reserved-name check, the refusal of an output that is one of the inputs, the refusal of a
// program part that is not the window program (before and after the copy), the package written into a new file beside the output and read back
// as an upgrade executable reads it, execute bits, and only when complete and read back
// whole moved over the output, so neither a source nor an earlier file of that name is ever
// lost and a failed build leaves nothing under the output name. Reports the outcome in the
// "Build Executable" box, which names the file written. Returns m_bPackageValid.
bool BuildExecutableTo(CZefraDoc& doc, FrontEnd& ui, const std::string& documentPath,
                       const std::string& outputPath,
                       const std::string& programFile = kBuilderProgramName);

// The program part of the command: the running program (when given) if it is the window
// program, else the builder program beside the settings if that is. Otherwise tells the
// person where it looked and what it found there, and returns "".
std::string FindBuilderProgram(const CZefraDoc& doc, FrontEnd& ui,
                               const std::string& runningProgram);

// The command Build Executable File: checks, the save question for changed settings, the
// program part (FindBuilderProgram), the save dialog with the default name, then
// BuildExecutableTo.
void OnBuildExecutable(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                       const std::string& documentPath,
                       const std::string& runningProgram = std::string());

}  // namespace zefra
