#pragma once
#include <functional>
#include <string>

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct AppState;

// What opening or saving a document file came to. Every failure has been told to the person
// before these return.
enum class DocFileResult {
  Ok,          // read (or written) whole
  Invalid,     // read, but the contents were refused (m_bLoadFailed = 1)
  Refused,     // upgrade mode with a record present: nothing read or written
  CannotOpen,  // the file could not be opened, or the new file beside it not created
  Failed,      // the file ended early, or a read or write failed
};

// The message a caller wants shown when the file cannot be opened or created; without one
// the default names the path and the system's reason.
struct FileFailureMessage {
  std::string text;
  std::string caption;
};

// Opens the file and reads the settings record (in upgrade mode the package) into the
// document. m_bLoadFailed is cleared first.
DocFileResult OpenDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                               const std::string& path,
                               const FileFailureMessage* cannotOpen = nullptr);

// Writes the settings record as version 7 into a new file beside `path` and replaces `path`
// with it only once the whole record is on disk: a failure never leaves a damaged or empty
// settings file. A failed write sets m_bSaveFailed. The write holds the file's lock
// (SettingsLock); a file another program is changing is refused.
DocFileResult SaveDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                               const std::string& path,
                               const FileFailureMessage* cannotCreate = nullptr);

// The read-modify-write of a settings file: reads it, lets `change` edit the record and
// writes it back as SaveDocumentFile does, holding the file's lock (SettingsLock) from before
// the read until the new file is in place. Another program's change is never lost: it is
// waited for briefly, then refused as "PATH is being changed by another program".
DocFileResult UpdateDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                                 const std::string& path,
                                 const std::function<void(CZefraDoc&)>& change);

// The run's save of the modem choice: m_strSelectedModem of doc written into the settings
// file at path as a read-modify-write of that one field (UpdateDocumentFile), so that every
// other field keeps what the file holds now, changes made by other programs since doc was
// read included. doc itself is left as it is.
DocFileResult SaveChosenModem(const CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                              const std::string& path);

}  // namespace zefra
