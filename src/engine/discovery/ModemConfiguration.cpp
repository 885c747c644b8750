/*
 * Holds the Manual Configure list entries and turns a chosen modem label and line settings into
 * the document's stored configuration. AutoLineSettings and StoredLineSettings produce
 * LineSettingIndexes. Both Take functions go through TakeChoice, which copies the five indexes,
 * the label and the port name cut from it, and marks the settings changed and a modem chosen. The
 * two differ only in the auto-configure flag they leave set.
 */
#include "discovery/ModemConfiguration.h"

#include "discovery/ModemSelection.h"
#include "package/ZefraDoc.h"
#include "serial/LineSettings.h"

namespace zefra {

const char* const kBaudRateEntries[15] = {"110",      "300",    "600",    "1200",   "2400",
                                          "4800",     "7200",   "9600",   "14,400", "*19,200",
                                          "28,800",   "38,400", "57,600", "*115,200", "Auto"};
const char* const kFlowControlEntries[1] = {"HARDWARE"};
const char* const kDataBitsEntries[2] = {"*Eight", "Seven"};
const char* const kParityEntries[5] = {"EVEN", "ODD", "MARK", "SPACE", "*NONE"};
const char* const kStopBitsEntries[2] = {"*One", "Two"};

LineSettingIndexes AutoLineSettings() {
  LineSettingIndexes s;
  s.baudRate = kBaudIndexAuto;
  // Parity 4 is "*NONE" in kParityEntries; data bits and stop bits stay 0, which are "*Eight" and
  // "*One".
  s.parity = 4;
  return s;
}

LineSettingIndexes StoredLineSettings(const CZefraDoc& doc) {
  LineSettingIndexes s;
  s.baudRate = doc.m_nBaudRateIndex;
  s.dataBits = doc.m_nDataBitsIndex;
  s.flowControl = doc.m_nFlowControlIndex;
  s.parity = doc.m_nParityIndex;
  s.stopBits = doc.m_nStopBitsIndex;
  return s;
}

std::string ConfigurePrompt(const CZefraDoc& doc) {
  const std::string& product = doc.m_strProductName;
  if (doc.m_nModemFamily == kFamilyCalvent)
    return product.empty() ? "Select a rack modem" : "Select " + product + " rack modem";
  return product.empty() ? "Select a modem" : "Select " + product + " modem";
}

namespace {

void TakeChoice(CZefraDoc& doc, const std::string& label, const LineSettingIndexes& s) {
  doc.m_nBaudRateIndex = s.baudRate;
  doc.m_nDataBitsIndex = s.dataBits;
  doc.m_nFlowControlIndex = s.flowControl;
  doc.m_nParityIndex = s.parity;
  doc.m_nStopBitsIndex = s.stopBits;
  doc.m_strSelectedModem = label;
  // The port name is derived from the label, so the label must carry it in the form CutPortName
  // expects.
  doc.m_strPortName = CutPortName(label);
  doc.m_bSettingsChanged = 1;
  doc.m_bModemChosen = 1;
}

}  // namespace

void TakeAutoConfiguration(CZefraDoc& doc, const std::string& label) {
  TakeChoice(doc, label, AutoLineSettings());
  doc.m_bAutoConfigure = 1;
}

void TakeManualConfiguration(CZefraDoc& doc, const std::string& label,
                             const LineSettingIndexes& settings) {
  TakeChoice(doc, label, settings);
  doc.m_bAutoConfigure = 0;
}

}  // namespace zefra
