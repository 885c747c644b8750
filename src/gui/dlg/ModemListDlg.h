#pragma once
#include <QDialog>
#include <string>

class QComboBox;
class QLabel;

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// What the two modem selection dialogs share: the prompt (1011) over the list of found modems
// (1086). The list offers the modems a choice may take, in discovery order, and preselects
// as the engine does (PreselectedModemChoice over m_strModem, or m_nPreselected when the
// caller gives it). OK stays disabled while no modem is selected.
class CModemListDlg : public QDialog {
  Q_OBJECT
 public:
  std::string m_strModem;   // the chosen label; "" when nothing was chosen
  std::string m_strPrompt;  // shown above the list
  int m_nPreselected = kByStoredModem;  // an index into the offered modems, or -1 for none
  static constexpr int kByStoredModem = -2;

  int exec() override;
  void accept() override;

 protected:
  CModemListDlg(QWidget* parent, const CZefraDoc& doc);
  QLabel* m_pPrompt = nullptr;
  QComboBox* m_pModemList = nullptr;
  const CZefraDoc& m_doc;

 private:
  void EnableOk();
};

// The modem choice: of the Configuration menu's Auto command, and of the upgrade run.
class CAutoConfigDlg : public CModemListDlg {
  Q_OBJECT
 public:
  CAutoConfigDlg(QWidget* parent, const CZefraDoc& doc);
  int exec() override;
};

// The modem choice with the five line settings, by list index.
class CManualConfigDlg : public CModemListDlg {
  Q_OBJECT
 public:
  CManualConfigDlg(QWidget* parent, const CZefraDoc& doc);

  int m_nBaudRate = 13;  // 120
  int m_nDataBits = 0;   // 1089
  int m_nFlowControl = 0;  // 1088
  int m_nParity = 4;     // 1087
  int m_nStopBits = 0;   // 1090

  int exec() override;
  void accept() override;

 private:
  QComboBox* m_pBaud = nullptr;
  QComboBox* m_pFlow = nullptr;
  QComboBox* m_pDataBits = nullptr;
  QComboBox* m_pParity = nullptr;
  QComboBox* m_pStopBits = nullptr;
};

}  // namespace zefra::gui
