/*
 * Shows the modem choice dialogs from two templates through one dialog procedure. A ModemChoice on
 * the caller's stack carries the caption, prompt, labels and preselection in. It carries the
 * chosen index out, and for the Manual template the five line-setting indexes as well.
 * ModemChoiceProc keeps its address in DWLP_USER. The Configuration commands build labels from the
 * offered line indexes and store the family prompt in the document, then pass the chosen label to
 * the discovery code on OK. ChooseModemDialog instead returns the label and index to its caller. A
 * showing that fails is reported through the front end and otherwise treated like Cancel.
 */
#include "ConfigureDialogs.h"

#include "DialogSupport.h"
#include "ResourceIds.h"
#include "WinText.h"
#include "core/FrontEnd.h"
#include "discovery/ModemConfiguration.h"
#include "discovery/ModemSelection.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

// What one showing of template 130 or 132 is given and gives back.
struct ModemChoice {
  std::wstring caption;  // empty: the template's own
  std::string prompt;
  // Not owned: it points at the caller's labels, which outlive the showing.
  const std::vector<std::string>* labels = nullptr;
  int preselected = -1;
  // Null for the Auto template, and then the five lists are neither filled nor read.
  LineSettingIndexes* settings = nullptr;  // the Manual dialog's five lists
  int chosen = -1;                          // the list entry selected at OK
};

// One of the Manual dialog's fixed combo boxes, with its entries and the LineSettingIndexes
// member, reached through a member pointer, that holds its selected index.
struct FixedList {
  int id;
  const char* const* entries;
  int count;
  int LineSettingIndexes::*index;
};

// Each count bounds both the entries added to the box and the stored index accepted as its
// selection.
const FixedList kFixedLists[] = {
    {IDC_BAUD_RATE, kBaudRateEntries, 15, &LineSettingIndexes::baudRate},
    {IDC_FLOW_CONTROL, kFlowControlEntries, 1, &LineSettingIndexes::flowControl},
    {IDC_DATA_BITS, kDataBitsEntries, 2, &LineSettingIndexes::dataBits},
    {IDC_PARITY, kParityEntries, 5, &LineSettingIndexes::parity},
    {IDC_STOP_BITS, kStopBitsEntries, 2, &LineSettingIndexes::stopBits},
};

void InitDialog(HWND hWnd, const ModemChoice& choice) {
  if (!choice.caption.empty()) SetWindowTextW(hWnd, choice.caption.c_str());
  SetDlgItemTextW(hWnd, IDC_SELECT_PROMPT, ShownText(choice.prompt).c_str());
  HWND list = GetDlgItem(hWnd, IDC_MODEM_LIST);
  for (const std::string& label : *choice.labels)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownText(label).c_str()));
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(choice.preselected), 0);
  // OK names a modem: without a selection it waits for one.
  EnableWindow(GetDlgItem(hWnd, IDOK), choice.preselected >= 0);
  if (!choice.settings) return;
  for (const FixedList& fixed : kFixedLists) {
    HWND box = GetDlgItem(hWnd, fixed.id);
    for (int i = 0; i < fixed.count; ++i)
      SendMessageW(box, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(Latin1Text(fixed.entries[i]).c_str()));
    // An index outside the list (a damaged settings file) selects nothing.
    const int index = choice.settings->*fixed.index;
    // A stored parity index of 7 against 5 entries shows an empty box. At OK, TakeControls then
    // stores -1 for it unless a value has been picked.
    SendMessageW(box, CB_SETCURSEL, index >= 0 && index < fixed.count ? index : -1, 0);
  }
}

void TakeControls(HWND hWnd, ModemChoice& choice) {
  // CB_GETCURSEL gives -1 when nothing is selected, and ChosenLabel turns that into an empty
  // label.
  choice.chosen = static_cast<int>(SendDlgItemMessageW(hWnd, IDC_MODEM_LIST, CB_GETCURSEL, 0, 0));
  if (!choice.settings) return;
  for (const FixedList& fixed : kFixedLists)
    choice.settings->*fixed.index =
        static_cast<int>(SendDlgItemMessageW(hWnd, fixed.id, CB_GETCURSEL, 0, 0));
}

INT_PTR CALLBACK ModemChoiceProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    InitDialog(hWnd, *reinterpret_cast<ModemChoice*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  // Each selection change enables or disables OK to match whether a modem is selected.
  if (id == IDC_MODEM_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
    EnableWindow(GetDlgItem(hWnd, IDOK),
                 SendDlgItemMessageW(hWnd, IDC_MODEM_LIST, CB_GETCURSEL, 0, 0) >= 0);
    return TRUE;
  }
  // A key or a stale click must not take an empty choice.
  if (id == IDOK && !IsWindowEnabled(GetDlgItem(hWnd, IDOK))) return TRUE;
  // Controls are read only on OK, so Cancel leaves the caller's settings as they were.
  if (id == IDOK)
    TakeControls(hWnd, *reinterpret_cast<ModemChoice*>(GetWindowLongPtrW(hWnd, DWLP_USER)));
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(hWnd, id);
    return TRUE;
  }
  return FALSE;
}

// IDOK, IDCANCEL, or -1 when the dialog could not be shown.
INT_PTR ShowModemChoice(HWND owner, int templateId, ModemChoice& choice) {
  const INT_PTR result =
      DialogBoxParamW(ResourceInstance(), MAKEINTRESOURCEW(templateId), owner,
                      ModemChoiceProc, reinterpret_cast<LPARAM>(&choice));
  // DialogBoxParamW's failure values 0 and -1 both become -1, which the callers test with result <
  // 0.
  return result == IDOK || result == IDCANCEL ? result : -1;
}

// The label chosen, as the bytes it came as; empty when the list had no selection.
std::string ChosenLabel(const ModemChoice& choice) {
  const auto& labels = *choice.labels;
  return choice.chosen >= 0 && choice.chosen < static_cast<int>(labels.size())
             ? labels[choice.chosen]
             : std::string();
}

std::vector<std::string> LabelsOf(const CZefraDoc& doc, const std::vector<int>& offered) {
  std::vector<std::string> labels;
  // Each offered value indexes doc.m_astrLineNames directly. The labels keep the offered order, so
  // list entry i is the line offered[i].
  for (int i : offered) labels.push_back(doc.m_astrLineNames[i]);
  return labels;
}

// The Configuration commands' showing: the offered modems under the prompt of the family.
INT_PTR ShowConfiguration(HWND owner, CZefraDoc& doc, int templateId,
                          const std::vector<int>& offered, const std::vector<std::string>& labels,
                          ModemChoice& choice) {
  // The prompt is written into the document before the dialog opens, so it stays there even when
  // the dialog is cancelled or cannot be shown.
  doc.m_strSelectPrompt = ConfigurePrompt(doc);
  choice.prompt = doc.m_strSelectPrompt;
  choice.labels = &labels;
  // The preselection comes from the document's stored selected modem, looked up among the offered
  // lines.
  choice.preselected = PreselectedModemChoice(doc, offered, doc.m_strSelectedModem);
  return ShowModemChoice(owner, templateId, choice);
}

}  // namespace

void OnConfigureAuto(HWND owner, CZefraDoc& doc, FrontEnd& ui) {
  const std::vector<int> offered = OfferedModemIndexes(doc);
  const std::vector<std::string> labels = LabelsOf(doc, offered);
  ModemChoice choice;
  // The run's caption replaces the template's own only while an upgrade is in progress.
  if (doc.m_bUpgradeInProgress) choice.caption = ShownText(doc.m_strSelectCaption);
  const INT_PTR result = ShowConfiguration(owner, doc, IDD_AUTO_CONFIG, offered, labels, choice);
  // A failed showing and Cancel both leave the document's configuration unchanged.
  if (result < 0) StandardMessage(ui, "Could not create auto settings dialog box");
  if (result == IDOK) TakeAutoConfiguration(doc, ChosenLabel(choice));
}

void OnConfigureManual(HWND owner, CZefraDoc& doc, FrontEnd& ui) {
  const std::vector<int> offered = OfferedModemIndexes(doc);
  const std::vector<std::string> labels = LabelsOf(doc, offered);
  // The Manual lists open on the stored values, and the dialog overwrites this copy only at OK.
  LineSettingIndexes settings = StoredLineSettings(doc);
  ModemChoice choice;
  choice.settings = &settings;
  const INT_PTR result =
      ShowConfiguration(owner, doc, IDD_MANUAL_CONFIG, offered, labels, choice);
  if (result < 0) StandardMessage(ui, "Could not create manual settings dialog box");
  if (result == IDOK) TakeManualConfiguration(doc, ChosenLabel(choice), settings);
}

bool ChooseModemDialog(HWND owner, const CZefraDoc& doc, FrontEnd& ui, const std::string& caption,
                       const std::string& prompt, const std::vector<std::string>& labels,
                       std::string& chosen, int& chosenIndex) {
  ModemChoice choice;
  choice.caption = ShownText(caption);
  choice.prompt = prompt;
  choice.labels = &labels;
  // The engine's preselection: the stored choice, else the identified modem of the family.
  choice.preselected =
      chosenIndex >= 0 && chosenIndex < static_cast<int>(labels.size()) ? chosenIndex : -1;
  const INT_PTR result = ShowModemChoice(owner, IDD_AUTO_CONFIG, choice);
  if (result < 0) StandardMessage(ui, "Could not create modem select dialog box");
  // Cancel and a failed showing both return false and leave chosen and chosenIndex untouched.
  if (result != IDOK) return false;
  chosen = ChosenLabel(choice);
  chosenIndex = choice.chosen;
  return true;
}

}  // namespace zefra::win32
