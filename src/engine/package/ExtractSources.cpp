#include "package/ExtractSources.h"

#include <climits>
#include <cstring>
#include <filesystem>

#include "core/AppState.h"
#include "core/FileDialog.h"
#include "core/FrontEnd.h"
#include "core/Platform.h"
#include "core/ProgressWindow.h"
#include "core/StoredText.h"
#include "package/FileNames.h"
#include "package/PieceReader.h"
#include "package/SettingsFile.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {

const char* const kMsgExtractionCompleted = "File Extraction Completed";
const char* const kCaptionFileExtraction = "File Extraction";
const char* const kCaptionFileOpenError = "File Open Error";
const char* const kMsgNoProgressDialog = "Could not create progress dialog box";

namespace {

// S-record lines are a few hundred bytes at most; a longer line is copied in parts.
constexpr size_t kLineBuffer = 1024;

void Warn(FrontEnd& ui, const std::string& text, const std::string& caption) {
  ui.MessageBox(text, caption, MsgButtons::Ok, MsgIcon::Exclamation);
}

void FailRead(CZefraDoc& doc, FrontEnd& ui, const char* text, bool loadFailed) {
  ui.SetWaitCursor(false);
  StandardMessage(ui, text);
  if (loadFailed) doc.m_bLoadFailed = 1;
  doc.m_bExtractFailed = 1;
}

void FailArchive(CZefraDoc& doc, FrontEnd& ui, const Archive& ar) {
  ui.SetWaitCursor(false);
  StandardMessage(ui, "Could not read " + ar.GetFilePath() + ": " + DescribeArchiveError(ar) + ".");
  doc.m_bExtractFailed = 1;
}

int BarBound(uint32_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// How the bar follows a copy: by every byte (the loader module, range 0..size) or by the
// hundredth part of the piece (the firmware, range 0..100; a piece under 100 bytes moves the
// bar once a byte).
class BarRule {
 public:
  static BarRule PerByte() { return BarRule(0, false); }
  static BarRule Percent(uint32_t size) { return BarRule(size / 100, true); }

  void Advance(CUpgradeProgressDlg& dlg, size_t bytes) {
    if (!percent_) {
      dlg.AdvanceBar(static_cast<int>(bytes));
      return;
    }
    for (size_t i = 0; i < bytes; ++i) {
      // The step rounds down, so a piece holds a few more than a hundred of them: the bar
      // stops when it is full, where a step past it would show a percentage from 1 again.
      if (++counted_ >= step_ && steps_ < 100) {
        dlg.AdvanceBar(1);
        ++steps_;
        counted_ = 0;
      }
    }
  }

 private:
  BarRule(uint32_t step, bool percent) : step_(step), percent_(percent) {}
  uint32_t step_;
  bool percent_;
  uint32_t counted_ = 0;
  uint32_t steps_ = 0;
};

// One piece from the program file into its output, line by line. False (told to the
// person) when the program file ended or failed first, or the output could not be written.
bool CopyPiece(FrontEnd& ui, CUpgradeProgressDlg& dlg, PieceReader& in, Archive& out,
               const std::string& programFile, const std::string& storedName, BarRule rule) {
  char line[kLineBuffer];
  while (in.Remaining() > 0) {
    ui.PumpWaitingMessages();
    size_t n = in.ReadLine(line, sizeof line);
    if (n == 0) break;
    if (!out.Write(line, n)) break;
    rule.Advance(dlg, n);
  }
  if (in.Truncated()) {
    Warn(ui,
         "The file " + programFile + " ends before the end of " + storedName +
             "; the file is damaged and " + out.GetFilePath() + " was not written.",
         kCaptionFileExtraction);
    return false;
  }
  if (in.ReadErrno() != 0) {
    StandardMessage(ui, "Could not read " + programFile + ": " + std::strerror(in.ReadErrno()) + ".");
    return false;
  }
  if (out.Failed() || !out.Commit()) {
    StandardMessage(ui, "Could not write " + out.GetFilePath() + ": " + DescribeArchiveError(out) +
                            ".");
    return false;
  }
  return true;
}

bool CannotCreateOutput(FrontEnd& ui, const Archive& out) {
  if (out.IsOpen()) return false;
  Warn(ui, "Could not open file " + out.GetFilePath(), kCaptionFileOpenError);
  return true;
}

// A save dialog for one piece. False when the command ends here (cancelled or no dialog).
bool ChooseOutput(FrontEnd& ui, const char* title, const std::string& initialName,
                  std::string& path) {
  FileDialogRequest request;
  request.save = true;
  request.title = title;
  request.initialName = initialName;
  request.directory = platform::CurrentFolder();
  request.filter = "Zefra Source Files (*.*) | * ||";
  request.confirmOverwrite = true;
  return AskForFile(ui, request, path);
}

const char* const kTitleSaveFirmware = "Save Firmware Source File";

// The package in the open file is still the one the bookkeeping fields describe: read anew
// through the file the pieces are then copied from, so what was checked is what is copied.
bool SamePackage(Archive& ar, const PackageInfo& known) {
  PackageInfo now;
  int version = 0;
  std::string module, firmware;
  return FindPackageStart(ar, now) == PackageStatus::Ok && ReadVersionTag(ar, version) &&
         version != 0 && ReadRecordFileNames(ar, version, module, firmware) &&
         ReadPackageBlocks(ar, now) == PackageStatus::Ok && now.m_nExeSize == known.m_nExeSize &&
         now.m_nSettingsSize == known.m_nSettingsSize &&
         now.m_nLoadModuleSize == known.m_nLoadModuleSize &&
         now.m_nFirmwareSize == known.m_nFirmwareSize &&
         now.m_bLoadModuleBlock == known.m_bLoadModuleBlock;
}

// Both names lead to one file (links and ".." resolved; the file need not exist yet).
bool SameOutput(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(platform::PathFromUtf8(a), ea);
  const auto cb = std::filesystem::weakly_canonical(platform::PathFromUtf8(b), eb);
  return ea || eb ? a == b : ca == cb;
}

}  // namespace

void ReadOtherExecutable(CZefraDoc& doc, FrontEnd& ui, Archive& ar) {
  if (ar.IsStoring()) return;
  ui.SetWaitCursor(true);
  PackageInfo& info = doc;
  info.m_nPackageTotal = info.m_nExeSize = info.m_nSettingsSize = 0;
  info.m_nLoadModuleSize = info.m_nFirmwareSize = 0;
  info.m_bPackageValid = 0;
  info.m_bLoadModuleBlock = 0;

  switch (FindPackageStart(ar, info)) {
    case PackageStatus::Ok:
      break;
    case PackageStatus::ArchiveFailed:
      return FailArchive(doc, ui, ar);
    case PackageStatus::BlocksMoved:
      return FailRead(doc, ui, kMsgCorruptBadExe, true);
    default:
      return FailRead(doc, ui, kMsgCorruptExe, true);
  }

  info.m_nFormatVersion = 0;
  if (!ReadVersionTag(ar, info.m_nFormatVersion)) return FailArchive(doc, ui, ar);
  if (info.m_nFormatVersion == 0) return FailRead(doc, ui, kMsgInvalidZsp, true);

  // Of the other record only its two names are kept.
  std::string module, firmware;
  if (!ReadRecordFileNames(ar, info.m_nFormatVersion, module, firmware)) {
    return FailArchive(doc, ui, ar);
  }
  info.m_strOtherLoadModuleFile = module;
  info.m_strOtherFirmwareFile = firmware;

  switch (ReadPackageBlocks(ar, info)) {
    case PackageStatus::Ok:
      break;
    case PackageStatus::ArchiveFailed:
      return FailArchive(doc, ui, ar);
    default:
      return FailRead(doc, ui, kMsgCorruptBadExe, false);
  }
  ui.SetWaitCursor(false);
}

std::string DefaultModuleOutputName(const CZefraDoc& doc) {
  return Utf8FromStored(SafeBaseName(doc.m_strLoadModuleFile, "module.s37"));
}

std::string DefaultFirmwareOutputName(const CZefraDoc& doc) {
  return Utf8FromStored(SafeBaseName(doc.m_strFirmwareFile, "firmware.s37"));
}

bool ExtractPieces(CZefraDoc& doc, FrontEnd& ui, const std::string& programFile,
                   const std::string& modulePath, const std::string& firmwarePath) {
  const bool withModule = doc.m_bLoadModuleBlock != 0;
  PieceReader in;
  if (!in.Open(programFile)) {
    Warn(ui, "Could not open file " + programFile, kCaptionFileOpenError);
    return false;
  }
  if (!SamePackage(in.Source(), doc)) {
    Warn(ui,
         "The file " + programFile +
             " is no longer the upgrade executable whose package was read; nothing was extracted.",
         kCaptionFileExtraction);
    return false;
  }
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);

  if (withModule) {
    Archive out(modulePath, Archive::Mode::Store);
    if (CannotCreateOutput(ui, out)) return false;
    in.StartPiece(LoadModuleOffset(doc), doc.m_nLoadModuleSize);
    doc.m_strStatusText = "Extracting file -> " + doc.m_strLoadModuleFile;
    if (!dlg.Create()) {
      StandardMessage(ui, kMsgNoProgressDialog);
      return false;
    }
    dlg.SetStatusText(doc.m_strStatusText);
    dlg.SetBarRange(0, BarBound(doc.m_nLoadModuleSize));
    dlg.SetBarStep(1);
    dlg.SetBarPosition(0);
    if (!CopyPiece(ui, dlg, in, out, programFile, doc.m_strLoadModuleFile, BarRule::PerByte())) {
      return false;
    }
  }

  Archive out(firmwarePath, Archive::Mode::Store);
  if (CannotCreateOutput(ui, out)) return false;
  if (!withModule && !dlg.Create()) {
    StandardMessage(ui, kMsgNoProgressDialog);
    return false;
  }
  in.StartPiece(FirmwareOffset(doc, withModule), doc.m_nFirmwareSize);
  doc.m_strStatusText = "Extracting file -> " + doc.m_strFirmwareFile;
  dlg.SetStatusText(doc.m_strStatusText);
  dlg.SetBarRange(0, 100);
  dlg.SetBarStep(1);
  dlg.SetBarPosition(0);
  if (!CopyPiece(ui, dlg, in, out, programFile, doc.m_strFirmwareFile,
                 BarRule::Percent(doc.m_nFirmwareSize))) {
    return false;
  }

  dlg.DestroyWindow();
  ui.PumpWaitingMessages();
  Warn(ui, kMsgExtractionCompleted, kCaptionFileExtraction);
  return true;
}

void OnExtractSourceFiles(CZefraDoc& doc, const AppState& app, FrontEnd& ui) {
  if (!app.m_bUpgradeExe) return;
  std::string modulePath;
  if (doc.m_bLoadModuleBlock &&
      !ChooseOutput(ui, "Save Module Source File", DefaultModuleOutputName(doc), modulePath)) {
    return;
  }
  // The firmware written to the module's name would replace the module: the second dialog
  // says the name is taken and asks again.
  std::string firmwarePath;
  for (;;) {
    if (!ChooseOutput(ui, kTitleSaveFirmware, DefaultFirmwareOutputName(doc), firmwarePath)) {
      return;
    }
    if (modulePath.empty() || !SameOutput(modulePath, firmwarePath)) break;
    Warn(ui,
         FileNameOf(firmwarePath) +
             " is already the name chosen for the loader module.\nChoose another name for the "
             "firmware.",
         kTitleSaveFirmware);
  }
  ExtractPieces(doc, ui, app.m_strProgramFile, modulePath, firmwarePath);
}

void OnExtractFromOtherExe(CZefraDoc& doc, AppState& app, FrontEnd& ui) {
  doc.m_bExtractFailed = 0;
  FileDialogRequest request;
  request.save = false;
  request.title = "Extract Source from EXE File";
  request.defaultExtension = "EXE";
  request.initialName = "*.EXE";
  request.directory = platform::CurrentFolder();
  request.filter = "Zefra Executable (*.EXE) | * | All Files (*.*) | * ||";
  request.confirmOverwrite = false;
  std::string chosen;
  if (!AskForFile(ui, request, chosen)) return;

  {
    Archive ar(chosen, Archive::Mode::Load);
    if (!ar.IsOpen()) {
      Warn(ui, "Could not open EXE file " + FileTitleOf(chosen), kCaptionFileOpenError);
      return;
    }
    app.m_strProgramFile = ar.GetFilePath();
    app.m_bUpgradeExe = 1;
    ReadOtherExecutable(doc, ui, ar);
  }

  if (!doc.m_bExtractFailed) {
    // The extraction names the pieces by the other package's names; the document keeps its own.
    std::string ownModule = doc.m_strLoadModuleFile;
    std::string ownFirmware = doc.m_strFirmwareFile;
    doc.m_strLoadModuleFile = doc.m_strOtherLoadModuleFile;
    doc.m_strFirmwareFile = doc.m_strOtherFirmwareFile;
    OnExtractSourceFiles(doc, app, ui);
    doc.m_strLoadModuleFile = ownModule;
    doc.m_strFirmwareFile = ownFirmware;
  }
  app.m_bUpgradeExe = 0;
}

}  // namespace zefra
