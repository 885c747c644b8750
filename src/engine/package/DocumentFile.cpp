/*
 * Opens, saves and read-modify-writes settings files through Archive and Serialize, and turns each
 * outcome into a DocFileResult after telling the person. The public saves reach SaveLocked only
 * while holding a SettingsLock for the path, and UpdateDocumentFile holds one lock across its
 * read, the caller's change and the write. Finish passes Serialize's plain outcomes through and
 * words archive failures. A caller's own message replaces the default when a file cannot be opened
 * or is busy.
 */
#include "package/DocumentFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/Platform.h"
#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "package/Archive.h"
#include "package/SettingsFile.h"
#include "package/SettingsLock.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

void TellCannotOpen(FrontEnd& ui, const FileFailureMessage* custom, const Archive& ar) {
  const std::string text = ar.DescribeOpenFailure();
  if (custom) {
    // A missing file is plain from the caller's text; any other reason is named.
    const std::string why = ar.OpenErrno() == ENOENT ? "" : "\n" + text;
    ui.MessageBox(custom->text + why, custom->caption, MsgButtons::Ok, MsgIcon::Exclamation);
  } else {
    StandardMessage(ui, text);
  }
}

// existed: a file stood at the path before a save began.
DocFileResult Finish(SerializeResult r, FrontEnd& ui, const Archive& ar, bool existed = false) {
  // Done, Invalid and Refused map straight across; only ArchiveFailed goes on to a message.
  switch (r) {
    case SerializeResult::Done:
      return DocFileResult::Ok;
    case SerializeResult::Invalid:
      return DocFileResult::Invalid;
    case SerializeResult::Refused:
      return DocFileResult::Refused;
    case SerializeResult::ArchiveFailed:
      break;
  }
  // An empty file is said as such: "unexpected end of file" sends the person looking for
  // a damaged one.
  const std::string why =
      ar.IsLoading() && ar.GetError() == ArchiveError::EndOfFile && ar.GetLength() == 0
          ? std::string("the file is empty")
          : DescribeArchiveError(ar);
  if (ar.IsLoading()) {
    StandardMessage(ui, "Could not read " + ar.GetFilePath() + ": " + why + ".");
  } else {
    StandardMessage(ui, "Could not save " + ar.GetFilePath() + ": " + why +
                            (existed ? ". The file on disk was left as it was." : "."));
  }
  return DocFileResult::Failed;
}

}  // namespace

DocFileResult OpenDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                               const std::string& path, const FileFailureMessage* cannotOpen) {
  // Cleared before the open, so the flag reflects this attempt even when the file cannot be
  // opened.
  doc.m_bLoadFailed = 0;
  Archive ar(path, Archive::Mode::Load);
  if (!ar.IsOpen()) {
    TellCannotOpen(ui, cannotOpen, ar);
    return DocFileResult::CannotOpen;
  }
  ui.SetWaitCursor(true);
  SerializeResult r = Serialize(doc, app, ui, ar);
  // The wait cursor is off before Finish shows any message.
  ui.SetWaitCursor(false);
  return Finish(r, ui, ar);
}

namespace {

DocFileResult SaveLocked(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                         const std::string& path, const FileFailureMessage* cannotCreate) {
  platform::FileFacts facts;
  // Checked before the store archive is opened, so existed reflects the path as it stood before
  // this save.
  const bool existed = platform::FactsOf(path, facts);
  Archive ar(path, Archive::Mode::Store);
  if (!ar.IsOpen()) {
    TellCannotOpen(ui, cannotCreate, ar);
    return DocFileResult::CannotOpen;
  }
  ui.SetWaitCursor(true);
  SerializeResult r = Serialize(doc, app, ui, ar);
  ui.SetWaitCursor(false);
  // Only an archive failure sets m_bSaveFailed; Invalid and Refused leave it as it was.
  if (r == SerializeResult::ArchiveFailed) doc.m_bSaveFailed = 1;
  return Finish(r, ui, ar, existed);
}

void TellBusy(FrontEnd& ui, const FileFailureMessage* custom, const SettingsLock& lock) {
  if (custom) {
    ui.MessageBox(custom->text + "\n" + lock.BusyText(), custom->caption, MsgButtons::Ok,
                  MsgIcon::Exclamation);
  } else {
    StandardMessage(ui, lock.BusyText());
  }
}

}  // namespace

DocFileResult SaveDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                               const std::string& path, const FileFailureMessage* cannotCreate) {
  // The lock is a local, so it is held through the whole of SaveLocked.
  SettingsLock lock(path);
  if (lock.Busy()) {
    TellBusy(ui, cannotCreate, lock);
    return DocFileResult::CannotOpen;
  }
  return SaveLocked(doc, app, ui, path, cannotCreate);
}

DocFileResult UpdateDocumentFile(CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                                 const std::string& path,
                                 const std::function<void(CZefraDoc&)>& change) {
  SettingsLock lock(path);
  if (lock.Busy()) {
    TellBusy(ui, nullptr, lock);
    return DocFileResult::CannotOpen;
  }
  // Any failed read returns before change or the write, so a file that could not be read is never
  // written over.
  const DocFileResult read = OpenDocumentFile(doc, app, ui, path);
  if (read != DocFileResult::Ok) return read;
  change(doc);
  // SaveLocked is called directly because the lock for path is already held here.
  return SaveLocked(doc, app, ui, path, nullptr);
}

DocFileResult SaveChosenModem(const CZefraDoc& doc, const AppState& app, FrontEnd& ui,
                              const std::string& path) {
  // onDisk starts empty and is filled from the file, so only m_strSelectedModem comes from doc;
  // the reference capture is only used inside UpdateDocumentFile.
  CZefraDoc onDisk;
  return UpdateDocumentFile(onDisk, app, ui, path, [&doc](CZefraDoc& d) {
    d.m_strSelectedModem = doc.m_strSelectedModem;
  });
}

}  // namespace zefra
