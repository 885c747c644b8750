#pragma once
#include <string>
#include <vector>

namespace zefra {

class CZefraDoc;
class FrontEnd;

// The modems a choice offers, as indexes into the document's modem list, in discovery order.
// For the Calvent rack only the ports whose modem was identified as the configured rack
// product; for every other family every modem found, identified or not (a correctly
// identified modem must stay choosable).
std::vector<int> OfferedModemIndexes(const CZefraDoc& doc);

// The entry a choice preselects: the first offered label that begins with `stored` (letter
// case ignored, as a list control's select-string does); -1 when none does.
int PreselectedModem(const std::vector<std::string>& labels, const std::string& stored);

// The entry a modem choice preselects among the offered modems (indexes into the modem
// list): the first whose label begins with the stored choice; when the stored choice names
// none of them (a choice made on another computer, or for another document), the first modem
// probing identified as the settings' product rather than an "Unknown Modem"; with nothing
// stored and none identified, the first modem. -1 when none fits: the person picks one, and
// OK stays disabled until then.
int PreselectedModemChoice(const CZefraDoc& doc, const std::vector<int>& offered,
                           const std::string& stored);

// The port behind a label: the text from its first "COM" (exact case) to its end, or "" when
// the label holds no "COM". Labels of any length are handled.
std::string CutPortName(const std::string& label);

// The highest index below m_nPortCount whose label equals `label` exactly, or 0 when none
// does. For a list of telephony lines this is the line device number.
int LastIndexOfLabel(const CZefraDoc& doc, const std::string& label);

// The modem choice of the upgrade run, under the run's caption and prompt
// (m_strSelectCaption, m_strSelectPrompt), preselecting the stored m_strSelectedModem.
// On OK the label becomes m_strSelectedModem with its index and port name (and, but for the
// rack, the settings count as changed): 1. On Cancel 0, and nothing changes.
int SelectModemForUpgrade(CZefraDoc& doc, FrontEnd& ui);

}  // namespace zefra
