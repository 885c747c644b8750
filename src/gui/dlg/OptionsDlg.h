#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// The sixteen texts and the rack check box of the Options group. The members start empty;
// the caller copies the document in before exec() and out after OK.
class COptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit COptionsDlg(QWidget* parent = nullptr);

  std::string m_strBrandName;         // 1018, at most 80 characters
  std::string m_strProductName;       // 1019, 80
  std::string m_strSupportPhone;      // 1020, 30
  std::string m_strFirmwareRevision;  // 1014, 15
  int m_bUpgradeAllRackModems = 0;    // 1021
  std::string m_strUpgradeMessage;    // multi-line texts: lines end in CR LF
  std::string m_strWarningMessage;
  std::string m_strBitPumpMessage;
  std::string m_strAtCommand1;
  std::string m_strResponse1;
  std::string m_strAtCommand2;
  std::string m_strResponse2;
  std::string m_strAtCommand3;
  std::string m_strResponse3;
  std::string m_strResponseTest;
  std::string m_strUserInfoMessage;

  void CopyFrom(const CZefraDoc& doc);
  void CopyTo(CZefraDoc& doc) const;

  int exec() override;
  // Refuses a text longer than its field's limit with "Please enter no more than %1
  // characters." and keeps the dialog open with that field selected.
  void accept() override;

 protected:
  // Sized to its fields, but never beyond the screen: they scroll instead.
  void showEvent(QShowEvent* event) override;

 private:
  struct SingleLine {
    std::string* member;
    QLineEdit* edit;
    int limit;  // 0: none
  };
  struct MultiLine {
    std::string* member;
    QPlainTextEdit* edit;
  };
  QLineEdit* AddLine(const char* id, std::string* member, int limit);
  QPlainTextEdit* AddText(const char* id, std::string* member);

  std::vector<SingleLine> m_lines;
  std::vector<MultiLine> m_texts;
  QCheckBox* m_pRackBox = nullptr;
};

// Options of the file dialogs: shows the dialog over the document's values; on OK they go
// into the document at once and the settings count as changed. True on OK.
bool EditOptions(QWidget* parent, CZefraDoc& doc);

}  // namespace zefra::gui
