#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zefra {
class CZefraDoc;
class FrontEnd;
}  // namespace zefra

namespace zefra::win32 {

// The commands Auto (32774) and Manual (32775) of the Configuration menu: the dialogs
// "Auto Configure" (132) and "Manual Configure" (130) over the modems discovery found. A
// dialog that cannot be shown is told with its message ("Could not create auto settings
// dialog box", "Could not create manual settings dialog box").
void OnConfigureAuto(HWND owner, CZefraDoc& doc, FrontEnd& ui);
void OnConfigureManual(HWND owner, CZefraDoc& doc, FrontEnd& ui);

// The modem choice of the upgrade run (FrontEnd::ChooseModem): "Auto Configure" under the
// run's caption and prompt, listing `labels`, preselecting the entry chosenIndex names on
// entry (the engine's preselection; -1: none, and OK waits for a selection).
// True on OK with the label (the bytes of labels[i], never a converted text) and its index;
// false on Cancel. When the dialog cannot be shown, "Could not create modem select dialog box"
// is told and false returned.
bool ChooseModemDialog(HWND owner, const CZefraDoc& doc, FrontEnd& ui, const std::string& caption,
                       const std::string& prompt, const std::vector<std::string>& labels,
                       std::string& chosen, int& chosenIndex);

}  // namespace zefra::win32
