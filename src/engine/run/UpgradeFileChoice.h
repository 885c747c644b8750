#pragma once
#include <string>

#include "core/BuilderDialogs.h"

namespace zefra {

class CZefraDoc;
class FrontEnd;

// Select Upgrade File(s) over the document: the dialog of the family (loader module and
// firmware for Tessin, firmware alone otherwise) filled from the settings folder, asked
// again after a refusal with the person's picks kept. On OK the names and the user AT
// command go into the document, which counts as changed with its files selected.
// Refused, and asked again: the same file as loader module and firmware ("Loader module and
// firmware file can't be the same!"), and no loader module at all. A dialog that cannot be
// shown is told ("Could not create firmware select dialog box"). True on OK.
bool SelectUpgradeFiles(CZefraDoc& doc, bool upgradeMode, BuilderDialogs& dialogs,
                        FrontEnd& ui, std::function<bool()> onOptions);

// The request the dialog is shown with: in builder mode the lists hold the files of the
// current directory (S-record files, and for the firmware alone every ordinary file too);
// in upgrade mode each list holds only its stored name. Each list preselects the first
// entry its stored name begins (letter case ignored); an empty stored name selects nothing.
UpgradeFilesRequest UpgradeFilesRequestFor(bool withLoader, bool upgradeMode,
                                           const std::string& loader,
                                           const std::string& firmware,
                                           const std::string& userAtCommand);

// Options over the document: on OK the sixteen values go into the document at once and the
// settings count as changed. "Could not create Options dialog box" when it cannot be shown.
bool EditOptions(CZefraDoc& doc, BuilderDialogs& dialogs, FrontEnd& ui);

}  // namespace zefra
