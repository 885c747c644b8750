/*
 * Runs the builder's two settings dialogs over the document. SelectUpgradeFiles loops: it moves to
 * the settings folder, builds a request with UpgradeFilesRequestFor and shows it. The person's
 * picks are then checked, and the dialog is shown again with those picks until they pass or the
 * person cancels. Only then are the stored names written into the document. EditOptions edits a
 * copy of the option values taken by OptionsOf and writes it back with ApplyOptions only on OK
 * with every text within its limit. A cancel or refusal therefore leaves the document untouched.
 */
#include "run/UpgradeFileChoice.h"

#include "core/FrontEnd.h"
#include "core/Platform.h"
#include "core/StoredText.h"
#include "package/DirectoryFiles.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

const char* const kMsgNoFirmwareDialog = "Could not create firmware select dialog box";
const char* const kMsgNoOptionsDialog = "Could not create Options dialog box";
const char* const kMsgSameFiles = "Loader module and firmware file can't be the same!";
const char* const kMsgNoLoader = "No loader module file selected";
// The loader name stored when the family has no loader module.
const char* const kNoFileHere = "NOFILEHERE";

// A chosen name as the settings store it (their single-byte text); false, with the person
// told which letter that text lacks, when it cannot be stored.
bool StoredName(FrontEnd& ui, const std::string& name, std::string& stored) {
  // StoredFromUtf8 fills letter with the character the single-byte text cannot hold.
  std::string letter;
  if (StoredFromUtf8(name, stored, &letter)) return true;
  StandardMessage(ui, "A settings file stores file names as Windows-1252 text, which has no " +
                          letter + ".\nRename " + name + ", or choose another file.");
  return false;
}

UpgradeFileList ListOf(std::vector<std::string> entries, const std::string& stored) {
  UpgradeFileList list;
  list.entries = std::move(entries);
  // The preselection is an index into the moved entries, so it is taken after the move.
  list.selected = PreselectedFileEntry(list.entries, stored);
  return list;
}

// In upgrade mode a list holds the stored name alone, selected.
UpgradeFileList StoredOnly(const std::string& stored) { return ListOf({stored}, stored); }

// The test is the "*.s37" wildcard on the name alone; the file's content is not looked at.
bool IsSRecordName(const std::string& name) { return MatchesWildcard("*.s37", name); }

// OptionsOf and ApplyOptions must cover the same fields: a field copied out but not back would be
// dropped on OK.
OptionsTexts OptionsOf(const SettingsRecord& r) {
  OptionsTexts t;
  t.m_strBrandName = r.m_strBrandName;
  t.m_strProductName = r.m_strProductName;
  t.m_strSupportPhone = r.m_strSupportPhone;
  t.m_strFirmwareRevision = r.m_strFirmwareRevision;
  t.m_bUpgradeAllRackModems = r.m_bUpgradeAllRackModems;
  t.m_strUpgradeMessage = r.m_strUpgradeMessage;
  t.m_strWarningMessage = r.m_strWarningMessage;
  t.m_strBitPumpMessage = r.m_strBitPumpMessage;
  t.m_strAtCommand1 = r.m_strAtCommand1;
  t.m_strResponse1 = r.m_strResponse1;
  t.m_strAtCommand2 = r.m_strAtCommand2;
  t.m_strResponse2 = r.m_strResponse2;
  t.m_strAtCommand3 = r.m_strAtCommand3;
  t.m_strResponse3 = r.m_strResponse3;
  t.m_strResponseTest = r.m_strResponseTest;
  t.m_strUserInfoMessage = r.m_strUserInfoMessage;
  return t;
}

void ApplyOptions(const OptionsTexts& t, SettingsRecord& r) {
  r.m_strBrandName = t.m_strBrandName;
  r.m_strProductName = t.m_strProductName;
  r.m_strSupportPhone = t.m_strSupportPhone;
  r.m_strFirmwareRevision = t.m_strFirmwareRevision;
  r.m_bUpgradeAllRackModems = t.m_bUpgradeAllRackModems;
  r.m_strUpgradeMessage = t.m_strUpgradeMessage;
  r.m_strWarningMessage = t.m_strWarningMessage;
  r.m_strBitPumpMessage = t.m_strBitPumpMessage;
  r.m_strAtCommand1 = t.m_strAtCommand1;
  r.m_strResponse1 = t.m_strResponse1;
  r.m_strAtCommand2 = t.m_strAtCommand2;
  r.m_strResponse2 = t.m_strResponse2;
  r.m_strAtCommand3 = t.m_strAtCommand3;
  r.m_strResponse3 = t.m_strResponse3;
  r.m_strResponseTest = t.m_strResponseTest;
  r.m_strUserInfoMessage = t.m_strUserInfoMessage;
}

}  // namespace

UpgradeFilesRequest UpgradeFilesRequestFor(bool withLoader, bool upgradeMode,
                                           const std::string& loader,
                                           const std::string& firmware,
                                           const std::string& userAtCommand) {
  UpgradeFilesRequest request;
  request.withLoader = withLoader;
  request.upgradeMode = upgradeMode;
  request.userAtCommand = userAtCommand;
  // Upgrade mode never reads the directory; each list is only the stored name.
  if (upgradeMode) {
    if (withLoader) request.loader = StoredOnly(loader);
    request.firmware = StoredOnly(firmware);
    return request;
  }
  // One directory listing feeds both the loader list and the firmware list.
  const std::vector<std::string> sRecords = OrdinaryFiles("", "*.s37");
  if (withLoader) request.loader = ListOf(sRecords, loader);
  request.firmware = ListOf(sRecords, firmware);
  if (!withLoader) {
    // The firmware alone may be named anything; S-record files are offered first, so that
    // the settings file or an executable is not picked by mistake.
    request.offersAllFiles = true;
    request.allFirmware = ListOf(OrdinaryFiles("", "*"), firmware);
    // For example, a stored "fw.bin" opens on the all-files list, while "fw.s37", "" or "NOFILE"
    // opens on the S-record list.
    request.showAllFiles = !firmware.empty() && firmware != "NOFILE" && !IsSRecordName(firmware);
  }
  return request;
}

bool EditOptions(CZefraDoc& doc, BuilderDialogs& dialogs, FrontEnd& ui) {
  OptionsTexts texts = OptionsOf(doc);
  switch (dialogs.EditOptions(texts)) {
    case DialogResult::Ok:
      break;
    case DialogResult::Unavailable:
      StandardMessage(ui, kMsgNoOptionsDialog);
      return false;
    case DialogResult::Cancel:
      return false;
  }
  // The dialog keeps OK from closing over a text beyond its limit; a front end that let one
  // through changes nothing.
  if (const OptionsField* over = OptionsFieldOverLimit(texts)) {
    // Only the first field over its limit is reported, by that limit.
    StandardMessage(ui, OptionsLimitMessage(over->limit));
    return false;
  }
  // The values are applied together, only after every limit check has passed.
  ApplyOptions(texts, doc);
  doc.m_bSettingsChanged = 1;
  return true;
}

bool SelectUpgradeFiles(CZefraDoc& doc, bool upgradeMode, BuilderDialogs& dialogs,
                        FrontEnd& ui, std::function<bool()> onOptions) {
  // Only the Tessin family has a loader module; for every other family the loader stays empty and
  // is never checked.
  const bool withLoader = doc.m_nModemFamily == kFamilyTessin;
  // What the dialog shows, as the system's names: the stored names first, then after a
  // refusal the person's picks.
  std::string loader = withLoader ? Utf8FromStored(doc.m_strLoadModuleFile) : std::string();
  std::string firmware = Utf8FromStored(doc.m_strFirmwareFile);
  // The AT command is kept as it stands, with no conversion to stored text.
  std::string atCommand = doc.m_strUserAtCommand;
  // The loop ends only by a return: on a cancel, on an unavailable dialog, or on accepted picks.
  for (;;) {
    // The S-record names are kept relative to the settings folder: its files are offered.
    if (!doc.m_szSettingsDir.empty()) platform::ChangeFolder(doc.m_szSettingsDir);
    ui.PumpWaitingMessages();
    UpgradeFilesRequest request =
        UpgradeFilesRequestFor(withLoader, upgradeMode, loader, firmware, atCommand);
    // The options callback travels with each new request, so the dialog can open Options on every
    // showing.
    request.onOptions = onOptions;
    switch (dialogs.ChooseUpgradeFiles(request)) {
      case DialogResult::Ok:
        break;
      case DialogResult::Unavailable:
        StandardMessage(ui, kMsgNoFirmwareDialog);
        return false;
      case DialogResult::Cancel:
        return false;
    }
    // The picks replace the shown values before they are checked, so a refusal shows the dialog
    // again with the person's picks.
    loader = request.chosenLoader;
    firmware = request.chosenFirmware;
    atCommand = request.chosenAtCommand;
    // The sameness test runs before the emptiness test, so an empty loader with an empty firmware
    // gets the "can't be the same" message.
    if (withLoader && loader == firmware) {
      StandardMessage(ui, kMsgSameFiles);
      continue;
    }
    if (withLoader && loader.empty()) {
      StandardMessage(ui, kMsgNoLoader);
      continue;
    }
    // storedLoader keeps kNoFileHere when there is no loader, because StoredName is then never
    // called for it.
    std::string storedLoader = kNoFileHere, storedFirmware;
    // The loader is converted first; either failure has already told the person and leads to the
    // dialog again.
    if ((withLoader && !StoredName(ui, loader, storedLoader)) ||
        !StoredName(ui, firmware, storedFirmware))
      continue;
    // The document changes only here, after every check has passed.
    doc.m_strLoadModuleFile = storedLoader;
    doc.m_strFirmwareFile = storedFirmware;
    doc.m_strUserAtCommand = atCommand;
    doc.m_bSettingsChanged = 1;
    doc.m_bFilesSelected = 1;
    return true;
  }
}

}  // namespace zefra
