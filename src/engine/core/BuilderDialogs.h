#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zefra {

// How a dialog of the builder ended. Unavailable: it could not be shown; the command tells
// the person with its own text.
enum class DialogResult { Ok, Cancel, Unavailable };

// The sixteen texts and the rack box of the Options dialog ("Options ", template 140).
// Multi-line texts hold lines that end in CR LF.
struct OptionsTexts {
  std::string m_strBrandName;         // 1018
  std::string m_strProductName;       // 1019
  std::string m_strSupportPhone;      // 1020
  std::string m_strFirmwareRevision;  // 1014
  int m_bUpgradeAllRackModems = 0;    // 1021
  std::string m_strUpgradeMessage;    // 1012
  std::string m_strWarningMessage;    // 1016
  std::string m_strBitPumpMessage;    // 1017
  std::string m_strAtCommand1;        // 1023
  std::string m_strResponse1;         // 1015
  std::string m_strAtCommand2;        // 1024
  std::string m_strResponse2;         // 1022
  std::string m_strAtCommand3;        // 1025
  std::string m_strResponse3;         // 1013
  std::string m_strResponseTest;      // 1026
  std::string m_strUserInfoMessage;   // 1027
};

// One text field of the Options dialog, in the dialog's order (the check box 1021 stands
// after the first four).
struct OptionsField {
  int id;                               // the control id
  const char* label;                    // "" for the rows under "AT Commands"
  std::string OptionsTexts::*member;
  int limit;                            // characters; 0: none
  bool multiLine;
};
extern const OptionsField kOptionsFields[15];

// The first field whose text is longer than its limit (possible when a file held a longer
// text), or nullptr. OK of the dialog then tells OptionsLimitMessage(limit) and keeps the
// dialog open with that field selected.
const OptionsField* OptionsFieldOverLimit(const OptionsTexts& texts);
// "Please enter no more than 80 characters."
std::string OptionsLimitMessage(int limit);

// One drop-down list of the upgrade-file dialogs: the names offered, in order (the file
// system's bytes), and the entry selected when the dialog opens (-1: none).
struct UpgradeFileList {
  std::vector<std::string> entries;
  int selected = -1;
};

// The entry a list preselects for a stored name: the first that begins with it, letter case
// ignored; -1 for an empty name or when none does (a list never shows a selection that is not
// the stored value). Also what a dialog selects after switching lists.
int PreselectedFileEntry(const std::vector<std::string>& entries, const std::string& stored);

// The file choice of Select Upgrade File(s): "Select Upgrade Files", template 134 with the
// loader module (Tessin) or 137 without it.
struct UpgradeFilesRequest {
  bool withLoader = false;          // list 1009 "Zefra &Load Module:" is shown
  bool upgradeMode = false;         // each list holds only the stored name
  UpgradeFileList loader;           // withLoader only
  UpgradeFileList firmware;         // list 1010: the S-record files ("*.s37")
  // The firmware-only dialog of builder mode offers "Show all &files": allFirmware lists every
  // ordinary file; showAllFiles is its state when the dialog opens (a stored name that is no
  // S-record name checks it). The dialog switches between the two lists, keeping the person's
  // pick when the other list holds it.
  bool offersAllFiles = false;
  bool showAllFiles = false;
  UpgradeFileList allFirmware;
  std::string userAtCommand;        // edit 1003
  // The Options button (1014): runs the Options dialog over the document (true on OK).
  std::function<bool()> onOptions;

  // On OK the dialog stores here the names of the selected entries ("" when none is) and the
  // edit's text.
  std::string chosenLoader;
  std::string chosenFirmware;
  std::string chosenAtCommand;
};

// The builder's own dialogs, as a front end shows them. Each is modal over the main window.
class BuilderDialogs {
 public:
  virtual ~BuilderDialogs() = default;

  // "Modem Types" (template 138): five radio buttons, none selected when it opens, OK
  // disabled until one is. family: on Ok the family code of the button chosen (0 Tessin,
  // 1 Veloma, 3 PC Card Veloma, 2 Calvent Rack, 4 Pramond 56k (X2)).
  virtual DialogResult ChooseModemFamily(int& family) = 0;

  // "Options " (template 140) over texts; on Ok texts hold what the person confirmed
  // (every field within its limit: see OptionsFieldOverLimit).
  virtual DialogResult EditOptions(OptionsTexts& texts) = 0;

  // "Select Upgrade Files" (134 or 137, see UpgradeFilesRequest).
  virtual DialogResult ChooseUpgradeFiles(UpgradeFilesRequest& request) = 0;
};

}  // namespace zefra
