#pragma once
#include <string>
#include <vector>

class QWidget;

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// Configuration > Auto: the modem choice with automatic line settings. True on OK.
bool OnConfigureAuto(QWidget* parent, CZefraDoc& doc);
// Configuration > Manual: the modem choice with the five line settings. True on OK.
bool OnConfigureManual(QWidget* parent, CZefraDoc& doc);

// The modem choice of the upgrade run through CAutoConfigDlg, in the shape the window front
// end asks for: the labels it offers are the document's offered modems.
bool ChooseModemWithDialog(QWidget* parent, const CZefraDoc& doc, const std::string& prompt,
                           std::string& chosen, int& chosenIndex,
                           const std::vector<std::string>& labels);

}  // namespace zefra::gui
