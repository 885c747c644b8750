/*
 * Runs the two Configuration dialogs and the upgrade's modem choice. Each fills its dialog from
 * the document, and only on OK hands the dialog's values on, to TakeAutoConfiguration, to
 * TakeManualConfiguration or to the caller's out parameters.
 */
#include "dlg/ConfigureCommands.h"

#include "discovery/ModemConfiguration.h"
#include "dlg/ModemListDlg.h"
#include "package/ZefraDoc.h"

namespace zefra::gui {

bool OnConfigureAuto(QWidget* parent, CZefraDoc& doc) {
  // The prompt is written to the document before the dialog opens, so it stays there even on
  // Cancel.
  doc.m_strSelectPrompt = ConfigurePrompt(doc);
  CAutoConfigDlg dlg(parent, doc);
  dlg.m_strModem = doc.m_strSelectedModem;
  dlg.m_strPrompt = doc.m_strSelectPrompt;
  if (dlg.exec() != QDialog::Accepted) return false;
  TakeAutoConfiguration(doc, dlg.m_strModem);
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
  LineSettingIndexes chosen;
  chosen.baudRate = dlg.m_nBaudRate;
  chosen.dataBits = dlg.m_nDataBits;
  chosen.flowControl = dlg.m_nFlowControl;
  chosen.parity = dlg.m_nParity;
  chosen.stopBits = dlg.m_nStopBits;
  TakeManualConfiguration(doc, dlg.m_strModem, chosen);
  return true;
}

bool ChooseModemWithDialog(QWidget* parent, const CZefraDoc& doc, const std::string& prompt,
                           std::string& chosen, int& chosenIndex,
                           const std::vector<std::string>& labels) {
  CAutoConfigDlg dlg(parent, doc);
  dlg.m_strModem = doc.m_strSelectedModem;
  dlg.m_strPrompt = prompt;
  // The engine's preselection, among the labels it offers.
  dlg.m_nPreselected = chosenIndex >= 0 && chosenIndex < static_cast<int>(labels.size())
                           ? chosenIndex
                           : -1;
  // An out-of-range index becomes -1 rather than kByStoredModem, so the dialog opens with nothing
  // selected instead of looking up the stored modem.
  if (dlg.exec() != QDialog::Accepted) return false;
  chosen = dlg.m_strModem;
  // chosenIndex ends as the last position whose label equals the chosen text, or -1 if no label
  // does; on Cancel both out parameters are left as given.
  chosenIndex = -1;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == chosen) chosenIndex = static_cast<int>(i);
  return true;
}

}  // namespace zefra::gui
