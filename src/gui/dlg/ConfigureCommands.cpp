#include "dlg/ConfigureCommands.h"

#include "discovery/ModemSelection.h"
#include "dlg/ModemListDlg.h"
#include "package/ZefraDoc.h"
#include "serial/LineSettings.h"

namespace zefra::gui {

std::string ConfigurePrompt(const CZefraDoc& doc) {
  const std::string& product = doc.m_strProductName;
  if (doc.m_nModemFamily == kFamilyCalvent)
    return product.empty() ? "Select a rack modem" : "Select " + product + " rack modem";
  return product.empty() ? "Select a modem" : "Select " + product + " modem";
}

namespace {

void TakeChoice(CZefraDoc& doc, const std::string& label) {
  doc.m_strSelectedModem = label;
  doc.m_strPortName = CutPortName(label);
  doc.m_bSettingsChanged = 1;
  doc.m_bModemChosen = 1;
}

}  // namespace

bool OnConfigureAuto(QWidget* parent, CZefraDoc& doc) {
  doc.m_strSelectPrompt = ConfigurePrompt(doc);
  CAutoConfigDlg dlg(parent, doc);
  dlg.m_strModem = doc.m_strSelectedModem;
  dlg.m_strPrompt = doc.m_strSelectPrompt;
  if (dlg.exec() != QDialog::Accepted) return false;
  doc.m_nBaudRateIndex = kBaudIndexAuto;
  doc.m_nDataBitsIndex = 0;
  doc.m_nFlowControlIndex = 0;
  doc.m_nParityIndex = 4;
  doc.m_nStopBitsIndex = 0;
  TakeChoice(doc, dlg.m_strModem);
  doc.m_bAutoConfigure = 1;
  return true;
}

bool OnConfigureManual(QWidget* parent, CZefraDoc& doc) {
  doc.m_strSelectPrompt = ConfigurePrompt(doc);
  CManualConfigDlg dlg(parent, doc);
  dlg.m_nBaudRate = doc.m_nBaudRateIndex;
  dlg.m_nDataBits = doc.m_nDataBitsIndex;
  dlg.m_nFlowControl = doc.m_nFlowControlIndex;
  dlg.m_nParity = doc.m_nParityIndex;
  dlg.m_nStopBits = doc.m_nStopBitsIndex;
  dlg.m_strModem = doc.m_strSelectedModem;
  dlg.m_strPrompt = doc.m_strSelectPrompt;
  if (dlg.exec() != QDialog::Accepted) return false;
  doc.m_nBaudRateIndex = dlg.m_nBaudRate;
  doc.m_nDataBitsIndex = dlg.m_nDataBits;
  doc.m_nFlowControlIndex = dlg.m_nFlowControl;
  doc.m_nParityIndex = dlg.m_nParity;
  doc.m_nStopBitsIndex = dlg.m_nStopBits;
  TakeChoice(doc, dlg.m_strModem);
  doc.m_bAutoConfigure = 0;
  return true;
}

bool ChooseModemWithDialog(QWidget* parent, const CZefraDoc& doc, const std::string& prompt,
                           std::string& chosen, int& chosenIndex,
                           const std::vector<std::string>& labels) {
  CAutoConfigDlg dlg(parent, doc);
  dlg.m_strModem = doc.m_strSelectedModem;
  dlg.m_strPrompt = prompt;
  if (dlg.exec() != QDialog::Accepted) return false;
  chosen = dlg.m_strModem;
  chosenIndex = -1;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == chosen) chosenIndex = static_cast<int>(i);
  return true;
}

}  // namespace zefra::gui
