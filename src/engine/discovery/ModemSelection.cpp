/*
 * Builds the modem choice of the upgrade run from the document's modem list. OfferedModemIndexes
 * picks the list indexes, and PreselectedModemChoice finds the entry to preselect.
 * SelectModemForUpgrade shows the choice and writes the picked label, its index and its port name
 * back to the document.
 */
#include "discovery/ModemSelection.h"

#include <algorithm>
#include <cctype>

#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra {

std::vector<int> OfferedModemIndexes(const CZefraDoc& doc) {
  std::vector<int> offered;
  // m_nPortCount is clamped to 0..kMaxPorts, so a negative or oversized count cannot index past
  // the per-port arrays.
  const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
  const bool rack = doc.m_nModemFamily == kFamilyCalvent;
  for (int i = 0; i < count; ++i) {
    if (!rack || doc.m_abRackPort[i]) offered.push_back(i);
  }
  return offered;
}

int PreselectedModem(const std::vector<std::string>& labels, const std::string& stored) {
  auto lower = [](unsigned char c) { return std::tolower(c); };
  for (size_t i = 0; i < labels.size(); ++i) {
    const std::string& label = labels[i];
    // A label shorter than the stored text cannot begin with it, and this check also keeps
    // std::equal inside the label; an empty stored text matches the first label.
    if (label.size() < stored.size()) continue;
    if (std::equal(stored.begin(), stored.end(), label.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
      return static_cast<int>(i);
  }
  return -1;
}

int PreselectedModemChoice(const CZefraDoc& doc, const std::vector<int>& offered,
                           const std::string& stored) {
  std::vector<std::string> labels;
  for (int i : offered) labels.push_back(doc.m_astrLineNames[i]);
  if (!stored.empty()) {
    const int byName = PreselectedModem(labels, stored);
    if (byName >= 0) return byName;
  }
  // Probing marks the modems it identified as the settings' product.
  for (size_t k = 0; k < offered.size(); ++k)
    if (doc.m_abRackPort[offered[k]]) return static_cast<int>(k);
  return stored.empty() && !labels.empty() ? 0 : -1;
}

std::string CutPortName(const std::string& label) {
  const size_t at = label.find("COM");
  return at == std::string::npos ? std::string() : label.substr(at);
}

int LastIndexOfLabel(const CZefraDoc& doc, const std::string& label) {
  const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
  for (int i = count - 1; i >= 0; --i) {
    if (doc.m_astrLineNames[i] == label) return i;
  }
  return 0;
}

int SelectModemForUpgrade(CZefraDoc& doc, FrontEnd& ui) {
  const std::vector<int> offered = OfferedModemIndexes(doc);
  std::vector<std::string> labels;
  for (int i : offered) labels.push_back(doc.m_astrLineNames[i]);

  int chosenIndex = PreselectedModemChoice(doc, offered, doc.m_strSelectedModem);
  // chosenIndex indexes labels, which runs parallel to offered.
  std::string chosen = chosenIndex >= 0 ? labels[chosenIndex] : std::string();
  if (!ui.ChooseModem(doc.m_strSelectCaption, doc.m_strSelectPrompt, labels, chosen,
                      chosenIndex))
    return 0;

  doc.m_strSelectedModem = chosen;
  // The label is looked up again over the whole list, so when two entries share it, the last one's
  // index is stored.
  doc.m_nSelectedModemIndex = LastIndexOfLabel(doc, chosen);
  doc.m_strPortName = CutPortName(chosen);
  if (doc.m_nModemFamily != kFamilyCalvent) doc.m_bSettingsChanged = 1;
  return 1;
}

}  // namespace zefra
