/*
 * Reads and writes the settings record through an archive, with the package around it when the
 * program runs as an upgrade executable. Serialize turns away a second read in that mode and
 * otherwise picks Store or Load by the archive's direction. Both end in CommonEnding, which marks
 * the record loaded, requests detection and moves the current directory to the file's. Load reads
 * into copies and assigns them to the document only after every part was read.
 */
#include "package/SettingsFile.h"

#include <filesystem>

#include "core/Platform.h"
#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "package/RecordDefaults.h"
#include "package/RecordFields.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {

const char* const kMsgInvalidZsp = "Invalid or Corrupt ZSP file";
const char* const kMsgNoOpenSaveInExe =
    "This is a output executable EXE file. No file open or save options are allowed.";

// Returns the 1-based position of the tag in kVersionTags, so the tag order in that table fixes
// the version numbers.
int MatchVersionTag(const std::string& tag) {
  for (int v = 1; v <= CZefraDoc::kVersionCount; ++v) {
    if (tag == CZefraDoc::kVersionTags[v - 1]) return v;
  }
  return 0;
}

bool ReadVersionTag(Archive& ar, int& version) {
  version = 0;
  std::string tag;
  bool longer = false;
  // Every tag has the same length; anything longer can never match and is not read.
  if (!ar.ReadStringAtMost(tag, CZefraDoc::kVersionTags[0].size(), longer)) return false;
  // A longer string leaves version 0 with a true result, so Load refuses it as an invalid file
  // rather than as an archive failure.
  if (!longer) version = MatchVersionTag(tag);
  return true;
}

bool ReadRecordFileNames(Archive& ar, int version, std::string& loadModule,
                         std::string& firmware) {
  // Each field must still be consumed in order even when unwanted, since the next field starts
  // where this one ends.
  for (const RecordField& f : RecordFields()) {
    if (f.version > version) continue;
    if (f.IsNumber()) {
      uint32_t n = 0;
      if (!ar.ReadNumber(n)) return false;
    } else if (f.text == &SettingsRecord::m_strLoadModuleFile) {
      if (!ar.ReadString(loadModule)) return false;
    } else if (f.text == &SettingsRecord::m_strFirmwareFile) {
      if (!ar.ReadString(firmware)) return false;
    } else if (!ar.SkipString()) {
      return false;
    }
  }
  return true;
}

bool ReadRecordFields(Archive& ar, SettingsRecord& record, int version) {
  for (const RecordField& f : RecordFields()) {
    if (f.version > version) continue;
    if (f.IsNumber()) {
      uint32_t n = 0;
      if (!ar.ReadNumber(n)) return false;
      record.*f.number = static_cast<int>(n);
    } else {
      std::string s;
      if (!ar.ReadString(s)) return false;
      record.*f.text = std::move(s);
    }
  }
  return true;
}

bool WriteRecord(Archive& ar, const SettingsRecord& record) {
  // Every field is written whatever version the record was loaded from, so saving turns an older
  // file into version 7.
  if (!ar.WriteString(CZefraDoc::kVersionTags[kWrittenVersion - 1])) return false;
  for (const RecordField& f : RecordFields()) {
    bool ok = f.IsNumber() ? ar.WriteNumber(static_cast<uint32_t>(record.*f.number))
                           : ar.WriteString(record.*f.text);
    if (!ok) return false;
  }
  return true;
}

namespace {

void CommonEnding(CZefraDoc& doc, FrontEnd& ui, const Archive& ar) {
  doc.m_bDetectRequested = 1;
  // Compared before m_nLoadedModemType takes the new family, so a family change drops the earlier
  // detection.
  if (doc.m_nModemFamily != doc.m_nLoadedModemType) doc.m_bModemsDetected = 0;
  doc.m_bSettingsChanged = 0;
  doc.m_bSettingsLoaded = 1;
  doc.m_nLoadedModemType = doc.m_nModemFamily;

  // Relative S-record names resolve in the settings file's directory.
  const std::string& path = ar.GetFilePath();
  const char sep = std::filesystem::path::preferred_separator;
  // The directory keeps its trailing separator; a path without one leaves m_szSettingsDir as it
  // was.
  size_t cut = path.find_last_of(sep);
  if (cut != std::string::npos) {
    doc.m_szSettingsDir = path.substr(0, cut + 1);
    // A directory that vanished meanwhile leaves the current one.
    platform::ChangeFolder(doc.m_szSettingsDir);
  }
  ui.SetWaitCursor(false);
}

void Refuse(CZefraDoc& doc, FrontEnd& ui, const char* text) {
  ui.SetWaitCursor(false);
  StandardMessage(ui, text);
  doc.m_bLoadFailed = 1;
}

SerializeResult ArchiveEnded(FrontEnd& ui) {
  ui.SetWaitCursor(false);
  return SerializeResult::ArchiveFailed;
}

SerializeResult Store(CZefraDoc& doc, FrontEnd& ui, Archive& ar) {
  // Commit runs only after every field was written. A failed write or commit skips CommonEnding,
  // so the changed flag is not cleared and the document is not marked loaded.
  if (!WriteRecord(ar, doc) || !ar.Commit()) return ArchiveEnded(ui);
  CommonEnding(doc, ui, ar);
  return SerializeResult::Done;
}

// The record and the package bookkeeping are read into copies and taken only when the whole
// read succeeded: a damaged or foreign file leaves the open document exactly as it was.
SerializeResult Load(CZefraDoc& doc, const AppState& app, FrontEnd& ui, Archive& ar) {
  const bool package = app.m_bUpgradeExe != 0;
  if (package) {
    // The program file is the only package there is: until it reads whole, there is none.
    ui.SetWaitCursor(true);
    PackageInfo& none = doc;
    none.m_nPackageTotal = none.m_nExeSize = none.m_nSettingsSize = 0;
    none.m_nLoadModuleSize = none.m_nFirmwareSize = 0;
    none.m_bPackageValid = 0;
    none.m_bLoadModuleBlock = 0;
  }
  // info is copied after the clearing, so a failed package read leaves the document with no
  // package while its record stays untouched.
  PackageInfo info = doc;
  if (package) {
    switch (FindPackageStart(ar, info)) {
      case PackageStatus::Ok:
        break;
      case PackageStatus::ArchiveFailed:
        return ArchiveEnded(ui);
      case PackageStatus::BlocksMoved:
        Refuse(doc, ui, kMsgCorruptBadExe);
        return SerializeResult::Invalid;
      default:
        Refuse(doc, ui, kMsgCorruptExe);
        return SerializeResult::Invalid;
    }
  }

  SettingsRecord record = doc;
  info.m_nFormatVersion = 0;
  // Defaults go in before the fields, so fields that a file of an older version does not store get
  // the defaults rather than the document's current values.
  ApplyReadDefaults(record);
  if (!ReadVersionTag(ar, info.m_nFormatVersion)) return ArchiveEnded(ui);
  if (info.m_nFormatVersion == 0) {
    Refuse(doc, ui, kMsgInvalidZsp);
    return SerializeResult::Invalid;
  }
  if (!ReadRecordFields(ar, record, info.m_nFormatVersion)) return ArchiveEnded(ui);

  if (package) {
    switch (ReadPackageBlocks(ar, info)) {
      case PackageStatus::Ok:
        break;
      case PackageStatus::ArchiveFailed:
        return ArchiveEnded(ui);
      default:
        Refuse(doc, ui, kMsgCorruptBadExe);
        return SerializeResult::Invalid;
    }
    doc.m_strSettingsPath = ar.GetFilePath();
  }

  static_cast<SettingsRecord&>(doc) = std::move(record);
  static_cast<PackageInfo&>(doc) = std::move(info);
  doc.m_bUpgradeDone = 0;
  // A document counts as having both files chosen only when neither name is the "NOFILE"
  // placeholder that new documents get.
  doc.m_bFilesSelected =
      (doc.m_strLoadModuleFile != "NOFILE" && doc.m_strFirmwareFile != "NOFILE") ? 1 : 0;
  CommonEnding(doc, ui, ar);
  return SerializeResult::Done;
}

}  // namespace

SerializeResult Serialize(CZefraDoc& doc, const AppState& app, FrontEnd& ui, Archive& ar) {
  // An upgrade executable reads its own record once and never writes settings.
  if (app.m_bUpgradeExe && doc.m_bSettingsLoaded) {
    StandardMessage(ui, kMsgNoOpenSaveInExe);
    return SerializeResult::Refused;
  }
  return ar.IsStoring() ? Store(doc, ui, ar) : Load(doc, app, ui, ar);
}

}  // namespace zefra
