#pragma once
#include <string>

#include "package/Archive.h"
#include "package/SettingsRecord.h"

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct AppState;

extern const char* const kMsgInvalidZsp;        // "Invalid or Corrupt ZSP file"
extern const char* const kMsgNoOpenSaveInExe;   // "This is a output executable EXE file. ..."

constexpr int kWrittenVersion = 7;

// The version whose tag this is (exact, case-sensitive), or 0.
int MatchVersionTag(const std::string& tag);

// Reads the version tag and returns its version, or 0 when it is none of the seven (a string
// longer than a tag is passed over unread). False when the archive failed.
bool ReadVersionTag(Archive& ar, int& version);

// The fields behind the tag that a file of this version stores, in file order. No defaults
// are set here. False when the archive failed; fields read before then hold their values.
bool ReadRecordFields(Archive& ar, SettingsRecord& record, int version);
// The same fields, keeping only the two S-record names; the others are passed over unread.
bool ReadRecordFileNames(Archive& ar, int version, std::string& loadModule,
                         std::string& firmware);
// The version 7 tag and all 26 fields.
bool WriteRecord(Archive& ar, const SettingsRecord& record);

enum class SerializeResult {
  Done,           // read or written; the common ending ran
  Invalid,        // the contents were refused and the person told; m_bLoadFailed = 1
  Refused,        // upgrade mode with a record present: nothing read or written
  ArchiveFailed,  // the archive's error ended it; the caller tells the person
};

// Reads or writes the settings record, as the archive says. In upgrade mode (app) reading
// takes the package around the record: the record behind the package start, then the other
// blocks and the trailer. Writing always writes version 7 and commits the archive (the file
// is replaced only when the record was written whole). After every write and successful
// read: detection requested, loaded flags, and the current directory becomes the file's.
SerializeResult Serialize(CZefraDoc& doc, const AppState& app, FrontEnd& ui, Archive& ar);

}  // namespace zefra
