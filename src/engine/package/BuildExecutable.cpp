#include "package/BuildExecutable.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/AppState.h"
#include "core/FileDialog.h"
#include "core/FrontEnd.h"
#include "core/InputFile.h"
#include "core/Platform.h"
#include "core/StoredText.h"
#include "package/DocumentFile.h"
#include "package/FileIdentity.h"
#include "package/FileNames.h"
#include "package/PackageVerify.h"
#include "package/SRecordCheck.h"
#include "package/SettingsFile.h"
#include "package/UpgradePackage.h"
#include "package/WindowProgramMark.h"
#include "package/ZefraDoc.h"

namespace zefra {

#ifdef _WIN32
const char* const kBuilderProgramName = "zefra.exe";
#else
const char* const kBuilderProgramName = "zefra";
#endif

const char* const kMsgNoFirmwareFiles = "No firmware files selected";
const char* const kMsgNoFirmwareFile = "No firmware file selected";
const char* const kCaptionUserError = "User Error";
const char* const kCaptionBuildExe = "Build Executable";
const char* const kCaptionFileWriteError = "File Write Error";

namespace {

constexpr size_t kCopyBlock = 8100;
const char* const kMsgCannotCreate = "Could not create executable file ";

bool NameSet(const std::string& name) { return !name.empty() && name != "NOFILE"; }

void Warn(FrontEnd& ui, const std::string& text, const std::string& caption) {
  ui.MessageBox(text, caption, MsgButtons::Ok, MsgIcon::Exclamation);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Appends one source file to the archive, block by block, and returns the number of bytes
// copied in `size`. An S-record image is checked as it is copied. The person is told here
// when the source cannot be opened, is too large for a block's 32-bit size, cannot be read
// or is not a well-formed image; a failed write is left in the archive.
bool CopySource(FrontEnd& ui, Archive& ar, const std::string& source, bool image,
                uint32_t& size) {
  size = 0;
  int openError = 0;
  FilePtr in(OpenInputStream(source, &openError));
  struct stat st {};
  if (!in || ::fstat(::fileno(in.get()), &st) != 0) {
    StandardMessage(ui, openError == kNotRegularFile ? source + " is not a regular file"
                                                     : "Could not open file " + source);
    return false;
  }
  // Refused before a byte is copied: a block records 32 bits.
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
    StandardMessage(ui, "Could not read " + source + ": " + std::strerror(EFBIG) + ".");
    return false;
  }
  SRecordChecker checker;
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  uint64_t copied = 0;
  for (;;) {
    size_t n = std::fread(block.get(), 1, kCopyBlock, in.get());
    if (n > 0 && !ar.Write(block.get(), n)) return false;
    if (image) checker.Feed(block.get(), n);
    copied += n;
    if (n < kCopyBlock || copied > UINT32_MAX) break;
  }
  int err = std::ferror(in.get()) ? errno : 0;
  if (err == 0 && copied > UINT32_MAX) err = EFBIG;  // it grew while being copied
  if (err != 0) {
    StandardMessage(ui, "Could not read " + source + ": " + std::strerror(err) + ".");
    return false;
  }
  if (image && !checker.Finish().Ok()) {
    StandardMessage(ui, DescribeSRecordFault(source, checker.Report()));
    return false;
  }
  size = static_cast<uint32_t>(copied);
  return true;
}

// One piece and the block behind it; the piece is recorded for the read-back.
bool AppendPiece(FrontEnd& ui, Archive& ar, const char* what, const std::string& source,
                 const char* marker, uint32_t& size, std::vector<WrittenPiece>* written) {
  const uint64_t offset = ar.GetPosition();
  const bool image = std::strcmp(what, "loader module") == 0 || std::strcmp(what, "firmware") == 0;
  if (!CopySource(ui, ar, source, image, size) || !WriteMarkerBlock(ar, marker, size)) return false;
  if (written) written->push_back({what, source, offset, size});
  return true;
}

// A name of the settings as the build reads it: relative names stand in the settings folder.
std::string InSettingsDir(const CZefraDoc& doc, const std::string& name) {
  return doc.m_szSettingsDir.empty() ? AbsolutePathOf(name) : AbsolutePathOf(name, doc.m_szSettingsDir);
}

// The inputs of a build, by what they are to it.
std::vector<std::pair<std::string, std::string>> BuildInputs(const CZefraDoc& doc,
                                                            const std::string& documentPath,
                                                            const std::string& programFile) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"program part", InSettingsDir(doc, programFile)},
      {"settings file", AbsolutePathOf(documentPath)},
      {"firmware", InSettingsDir(doc, Utf8FromStored(doc.m_strFirmwareFile))}};
  if (doc.m_nModemFamily == kFamilyTessin) {
    inputs.push_back({"loader module", InSettingsDir(doc, Utf8FromStored(doc.m_strLoadModuleFile))});
  }
  return inputs;
}

// The settings record as it was copied into the package (from `offset` of the archive's new
// file): what the rest of the build goes by, so that the file changing after it was opened
// cannot give the package pieces other than its record names. Fields the copy's version does
// not store keep the document's values, as reading the file would keep them.
bool ReadCopiedRecord(Archive& ar, uint64_t offset, const SettingsRecord& current,
                      SettingsRecord& record) {
  const std::string pending = ar.FlushPending();
  if (pending.empty()) return false;
  Archive copy(pending, Archive::Mode::Load);
  int version = 0;
  record = current;
  return copy.IsOpen() && copy.Seek(offset) && ReadVersionTag(copy, version) && version != 0 &&
         ReadRecordFields(copy, record, version);
}

unsigned ExecutableMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0777u & ~static_cast<unsigned>(mask);
}

}  // namespace

bool CheckFirmwareFilesSelected(const CZefraDoc& doc, FrontEnd& ui) {
  if (doc.m_nModemFamily == kFamilyTessin) {
    if (NameSet(doc.m_strLoadModuleFile) && NameSet(doc.m_strFirmwareFile)) return true;
    Warn(ui, kMsgNoFirmwareFiles, kCaptionUserError);
    return false;
  }
  if (NameSet(doc.m_strFirmwareFile)) return true;
  Warn(ui, kMsgNoFirmwareFile, kCaptionUserError);
  return false;
}

std::string DefaultExecutableName(CZefraDoc& doc, const std::string& documentTitle) {
  size_t cut = documentTitle.find(".zsp");
  doc.m_szExeBaseName = cut == std::string::npos ? documentTitle : documentTitle.substr(0, cut);
  std::string name = ToLowerAscii(doc.m_szExeBaseName);
  return name == "zefra" ? "upgrade" : name;
}

std::string BuildInputAt(const CZefraDoc& doc, const std::string& documentPath,
                         const std::string& programFile, const std::string& outputPath) {
  for (const auto& input : BuildInputs(doc, documentPath, programFile)) {
    if (IsSameFile(input.second, outputPath)) return input.first;
  }
  return "";
}

bool RefuseBuildInputAsOutput(const CZefraDoc& doc, FrontEnd& ui, const std::string& documentPath,
                              const std::string& programFile, const std::string& outputPath) {
  const std::string input = BuildInputAt(doc, documentPath, programFile, outputPath);
  if (input.empty()) return false;
  const std::string name = FileNameOf(outputPath);
  Warn(ui, kMsgCannotCreate + name + "\n" + name + " is the " + input +
               " of this build; choose another name for the executable.",
       kCaptionFileWriteError);
  return true;
}

bool RefuseProgramPart(FrontEnd& ui, const std::string& programFile) {
  platform::FileFacts facts;
  if (!platform::FactsOf(programFile, facts)) return false;  // told when it is opened
  const std::string what = DescribeProgramPart(KindOfProgramPart(programFile));
  if (what.empty()) return false;
  StandardMessage(ui, "The program part " + programFile + " is " + what +
                          ", not the Zefra window program.");
  return true;
}

bool RefuseReservedName(FrontEnd& ui, const std::string& title) {
  if (title != "zefra") return false;
  Warn(ui, kMsgCannotCreate + title + "\nZefra.exe is a reserved name!", kCaptionFileWriteError);
  return true;
}

void WriteUpgradeExecutable(CZefraDoc& doc, FrontEnd& ui, Archive& ar,
                            const std::string& documentPath, const std::string& programFile,
                            std::vector<WrittenPiece>* written) {
  doc.m_nPackageTotal = doc.m_nExeSize = doc.m_nSettingsSize = 0;
  doc.m_nLoadModuleSize = doc.m_nFirmwareSize = 0;
  doc.m_bLoadModuleBlock = 0;
  if (written) written->clear();
  // A directory gone meanwhile leaves the current one.
  if (!doc.m_szSettingsDir.empty()) platform::ChangeFolder(doc.m_szSettingsDir);
  doc.m_strSettingsPath = documentPath;
  doc.m_bPackageValid = 0;
  if (ar.IsLoading()) return;

  if (!AppendPiece(ui, ar, "program part", programFile, CZefraDoc::kMarkerExeEnd, doc.m_nExeSize,
                   written)) {
    return;
  }
  const uint64_t settingsOffset = ar.GetPosition();
  if (!AppendPiece(ui, ar, "settings file", doc.m_strSettingsPath, CZefraDoc::kMarkerZspEnd,
                   doc.m_nSettingsSize, written)) {
    return;
  }
  SettingsRecord record;
  if (!ReadCopiedRecord(ar, settingsOffset, doc, record)) {
    if (!ar.Failed()) {
      StandardMessage(ui, doc.m_strSettingsPath + " is no longer a settings file Zefra can read.");
    }
    return;
  }
  // Only the Tessin family sends a loader module; other families carry no module block
  // whatever name the record holds.
  if (record.m_nModemFamily == kFamilyTessin) {
    if (!AppendPiece(ui, ar, "loader module", Utf8FromStored(record.m_strLoadModuleFile),
                     CZefraDoc::kMarkerModuleEnd, doc.m_nLoadModuleSize, written)) {
      return;
    }
    doc.m_bLoadModuleBlock = 1;
  }
  if (!AppendPiece(ui, ar, "firmware", Utf8FromStored(record.m_strFirmwareFile),
                   CZefraDoc::kMarkerFirmwareEnd,
                   doc.m_nFirmwareSize, written)) {
    return;
  }
  doc.m_nPackageTotal = PackageSum(doc);
  if (!WriteMarkerBlock(ar, CZefraDoc::kMarkerExeGood, doc.m_nPackageTotal)) return;
  doc.m_bPackageValid = 1;
}

bool BuildExecutableTo(CZefraDoc& doc, FrontEnd& ui, const std::string& documentPath,
                       const std::string& outputPath, const std::string& programFile) {
  doc.m_strExeOutputPath = outputPath;
  const std::string title = ToLowerAscii(FileTitleOf(outputPath));
  if (RefuseReservedName(ui, title)) return false;
  if (RefuseBuildInputAsOutput(doc, ui, documentPath, programFile, outputPath)) return false;
  // The boxes name the file written, as it was chosen.
  const std::string outputName = FileNameOf(outputPath);
  const std::string program = InSettingsDir(doc, programFile);
  if (RefuseProgramPart(ui, program)) {
    Warn(ui, kMsgCannotCreate + outputName, kCaptionBuildExe);
    return false;
  }

  // The package goes into a new file beside the output; the output is replaced only by a
  // complete package. A source chosen as the output is thus read whole before it is replaced.
  Archive ar(outputPath, Archive::Mode::Store);
  if (!ar.IsOpen()) {
    Warn(ui, kMsgCannotCreate + outputName, kCaptionFileWriteError);
    return false;
  }
  ui.SetWaitCursor(true);
  std::vector<WrittenPiece> written;
  WriteUpgradeExecutable(doc, ui, ar, documentPath, program, &written);
  // Called built only once it reads back as the upgrade executable will read it.
  std::string problem;
  if (doc.m_bPackageValid) {
    const std::string pending = ar.FlushPending();
    if (pending.empty()) {
      doc.m_bPackageValid = 0;
    } else {
      problem = VerifyWrittenPackage(pending, written);
      // The mark is looked for in the bytes copied, not only in the file looked at before.
      if (problem.empty() && KindOfProgramPart(pending) != ProgramPartKind::WindowProgram) {
        problem = "its program part is not the Zefra window program";
      }
      if (!problem.empty()) doc.m_bPackageValid = 0;
    }
  }
  if (doc.m_bPackageValid && !(ar.SetFileMode(ExecutableMode()) && ar.Commit())) {
    doc.m_bPackageValid = 0;
  }
  ui.SetWaitCursor(false);
  if (!problem.empty()) {
    StandardMessage(ui, "The upgrade executable " + FileNameOf(outputPath) +
                            " does not read back as it was written: " + problem +
                            ". It was not kept.");
  }
  if (ar.Failed()) {
    StandardMessage(ui, "Could not write " + ar.GetFilePath() + ": " + DescribeArchiveError(ar) +
                            ".");
  }
  if (doc.m_bPackageValid) {
    Warn(ui, "Create executable file " + outputName, kCaptionBuildExe);
  } else {
    Warn(ui, kMsgCannotCreate + outputName, kCaptionBuildExe);
  }
  return doc.m_bPackageValid != 0;
}

std::string FindBuilderProgram(const CZefraDoc& doc, FrontEnd& ui,
                               const std::string& runningProgram) {
  std::vector<std::string> places;
  if (!runningProgram.empty()) places.push_back(runningProgram);
  places.push_back(InSettingsDir(doc, kBuilderProgramName));
  std::string looked;
  for (const std::string& place : places) {
    std::string why;
    platform::FileFacts facts;
    if (!platform::FactsOf(place, facts)) {
      why = std::strerror(ENOENT);
    } else {
      why = DescribeProgramPart(KindOfProgramPart(place));
      if (why.empty()) return place;
    }
    looked += "\n" + place + ": " + why;
  }
  StandardMessage(ui, "The builder's program part, the Zefra window program, was not found. "
                      "It was looked for at:" + looked);
  return "";
}

void OnBuildExecutable(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                       const std::string& documentPath, const std::string& runningProgram) {
  if (!CheckFirmwareFilesSelected(doc, ui)) return;

  if (doc.m_bSettingsChanged) {
    MsgAnswer a = ui.MessageBox("Save current settings?", "Settings Changed", MsgButtons::YesNo,
                                MsgIcon::Question);
    if (a == MsgAnswer::Yes) {
      doc.m_bSettingsChanged = 0;
      doc.m_bSaveFailed = 0;
      doc.m_strSettingsPath = documentPath;
      const FileFailureMessage cannotSave{"Could not save rsp file " + documentPath,
                                          "File Save Error"};
      if (SaveDocumentFile(doc, app, ui, documentPath, &cannotSave) != DocFileResult::Ok) {
        doc.m_bSaveFailed = 1;
      }
    }
  }

  FileDialogRequest request;
  request.save = true;
  request.title = kCaptionBuildExe;
  request.defaultExtension = "exe";
  request.initialName = DefaultExecutableName(doc, FileNameOf(documentPath));
  request.directory = platform::CurrentFolder();
  request.filter = "Executable (*.exe) | *.exe | All Files (*.*) | *.* ||";
  // The replace question is asked here, after the refusals: a name that can never be
  // written is not first offered for replacing.
  request.confirmOverwrite = false;
  // Looked for before a name is asked for: without it nothing can be built.
  const std::string program = FindBuilderProgram(doc, ui, runningProgram);
  if (program.empty()) return;
  std::string chosen;
  for (;;) {
    if (!AskForFile(ui, request, chosen)) return;
    if (RefuseReservedName(ui, ToLowerAscii(FileTitleOf(chosen))) ||
        RefuseBuildInputAsOutput(doc, ui, documentPath, program, chosen))
      return;
    if (!platform::PathExists(chosen) ||
        ui.MessageBox(FileNameOf(chosen) + " already exists.\nDo you want to replace it?",
                      kCaptionBuildExe, MsgButtons::YesNo,
                      MsgIcon::Exclamation) == MsgAnswer::Yes)
      break;
    // No: the name is asked for again, as the save dialog does.
    request.initialName = FileNameOf(chosen);
    request.directory = FolderOf(chosen);
  }
  BuildExecutableTo(doc, ui, documentPath, chosen, program);
}

}  // namespace zefra
