/*
 * Implements the builder's three modal dialogs as Win32 dialog procedures. Each public method
 * packs its request and the front end into a Showing on the stack and passes its address as the
 * dialog's init parameter. The procedure stores that address in DWLP_USER at WM_INITDIALOG, so
 * later messages can reach the request through ShowingOf. The answers are written into the request
 * from inside the procedures. ResultOf turns any return other than IDOK or IDCANCEL into
 * Unavailable.
 */
#include "BuilderDialogBoxes.h"

#include <string>
#include <vector>

#include "DialogSupport.h"
#include "ResourceIds.h"
#include "WinText.h"
#include "core/FrontEnd.h"

namespace zefra::win32 {
namespace {

// The family numbers are not in button order: the third button gives 3 and the fourth gives 2.
struct FamilyButton {
  int id;
  int family;
};
// Top to bottom, as the template has them.
const FamilyButton kFamilyButtons[] = {{IDC_TYPE_TESSIN, 0},  {IDC_TYPE_VELOMA, 1},
                                       {IDC_TYPE_PCCARD, 3},  {IDC_TYPE_CALVENT, 2},
                                       {IDC_TYPE_PRAMOND, 4}};

// What a dialog procedure is given: the request, and the front end for the boxes it shows.
template <class Request>
struct Showing {
  Request* request;
  FrontEnd* ui;
};

template <class Request>
Showing<Request>& ShowingOf(HWND hWnd) {
  // Valid only after WM_INITDIALOG has stored the pointer in DWLP_USER.
  return *reinterpret_cast<Showing<Request>*>(GetWindowLongPtrW(hWnd, DWLP_USER));
}

DialogResult ResultOf(INT_PTR result) {
  if (result == IDOK) return DialogResult::Ok;
  if (result == IDCANCEL) return DialogResult::Cancel;
  // A failed creation (0 or -1) or any other EndDialog value becomes Unavailable.
  return DialogResult::Unavailable;
}

template <class Request>
DialogResult Show(HWND owner, int templateId, DLGPROC proc, Request& request, FrontEnd& ui) {
  // The Showing lives on this frame. That is enough because DialogBoxParamW returns only after the
  // dialog has ended, so the stored pointer never outlives it.
  Showing<Request> showing{&request, &ui};
  return ResultOf(DialogBoxParamW(ResourceInstance(), MAKEINTRESOURCEW(templateId), owner, proc,
                                  reinterpret_cast<LPARAM>(&showing)));
}

std::wstring ControlText(HWND hWnd, int id) {
  HWND control = GetDlgItem(hWnd, id);
  // The buffer is one longer than the reported length to hold the terminating null. The resize
  // then cuts it to the characters GetWindowTextW actually copied, so no trailing nulls are kept.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
  return text;
}

// --- Modem Types ---

INT_PTR CALLBACK ModemTypesProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    // Nothing is chosen yet: OK waits for a family. The focus starts on Cancel, as a radio
    // button given the focus by the keyboard would choose its family.
    EnableWindow(GetDlgItem(hWnd, IDOK), FALSE);
    SetFocus(GetDlgItem(hWnd, IDCANCEL));
    // Returning FALSE keeps the focus set here; TRUE would let the dialog manager move it to the
    // first control.
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  for (const FamilyButton& b : kFamilyButtons) {
    // The test passes only when the click left the button checked. Each such click overwrites the
    // chosen family and enables OK, so the last family clicked is the one returned.
    if (id == b.id && IsDlgButtonChecked(hWnd, b.id) == BST_CHECKED) {
      *ShowingOf<int>(hWnd).request = b.family;
      EnableWindow(GetDlgItem(hWnd, IDOK), TRUE);
      return TRUE;
    }
  }
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(hWnd, id);
    return TRUE;
  }
  return FALSE;
}

// --- Options ---

void ShowOptions(HWND hWnd, const OptionsTexts& texts) {
  // kOptionsFields ties each edit control to an OptionsTexts member through a member pointer, so
  // ShowOptions and TakeOptions walk the same table.
  for (const OptionsField& field : kOptionsFields) {
    // A limit stops typing past it; a longer text from a file shows whole and is refused at
    // OK.
    if (field.limit > 0) SendDlgItemMessageW(hWnd, field.id, EM_SETLIMITTEXT, field.limit, 0);
    SetDlgItemTextW(hWnd, field.id, ShownText(texts.*field.member).c_str());
  }
  CheckDlgButton(hWnd, IDC_OPT_ALL_RACK, texts.m_bUpgradeAllRackModems ? BST_CHECKED : BST_UNCHECKED);
}

OptionsTexts TakeOptions(HWND hWnd) {
  OptionsTexts texts;
  for (const OptionsField& field : kOptionsFields)
    texts.*field.member = EditedText(ControlText(hWnd, field.id));
  texts.m_bUpgradeAllRackModems = IsDlgButtonChecked(hWnd, IDC_OPT_ALL_RACK) == BST_CHECKED;
  return texts;
}

INT_PTR CALLBACK OptionsProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    ShowOptions(hWnd, *reinterpret_cast<Showing<OptionsTexts>*>(lParam)->request);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    Showing<OptionsTexts>& showing = ShowingOf<OptionsTexts>(hWnd);
    const OptionsTexts texts = TakeOptions(hWnd);
    // A field over its limit keeps the dialog open and leaves the request unchanged. The message
    // is shown, focus moves to that field through WM_NEXTDLGCTL so the dialog manager keeps the
    // default button right, and its whole text is selected for retyping.
    if (const OptionsField* over = OptionsFieldOverLimit(texts)) {
      StandardMessage(*showing.ui, OptionsLimitMessage(over->limit));
      HWND field = GetDlgItem(hWnd, over->id);
      SendMessageW(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
      SendMessageW(field, EM_SETSEL, 0, -1);
      return TRUE;
    }
    *showing.request = texts;
  }
  // OK gets here only when every field fits its limit and the texts have been stored.
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(hWnd, id);
    return TRUE;
  }
  return FALSE;
}

// --- Select Upgrade Files ---

void FillList(HWND hWnd, int id, const UpgradeFileList& list) {
  HWND box = GetDlgItem(hWnd, id);
  // Clearing first lets the same box be refilled when the firmware list switches.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : list.entries)
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownText(name).c_str()));
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(list.selected), 0);
}

// The list entry selected, as the bytes it came as; "" when none is.
std::string Picked(HWND hWnd, int id, const UpgradeFileList& list) {
  const auto i = static_cast<int>(SendDlgItemMessageW(hWnd, id, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected, and the bounds check turns that, or any stale
  // index, into "".
  return i >= 0 && i < static_cast<int>(list.entries.size()) ? list.entries[static_cast<size_t>(i)]
                                                               : std::string();
}

const UpgradeFileList& ShownFirmwareList(const UpgradeFilesRequest& r) {
  // The all-files list is used only when it is offered and the box is ticked; in every other case
  // the plain firmware list is shown.
  return r.offersAllFiles && r.showAllFiles ? r.allFirmware : r.firmware;
}

void ShowUpgradeFiles(HWND hWnd, const UpgradeFilesRequest& r) {
  // Template 137 has no loader list, so it is filled only when the loader is part of the run.
  if (r.withLoader) FillList(hWnd, IDC_LOADER_LIST, r.loader);
  FillList(hWnd, IDC_FIRMWARE_LIST, ShownFirmwareList(r));
  // GetDlgItem gives null when the template has no such box, and then the box is skipped.
  if (HWND all = GetDlgItem(hWnd, IDC_SHOW_ALL_FILES)) {
    ShowWindow(all, r.offersAllFiles ? SW_SHOW : SW_HIDE);
    CheckDlgButton(hWnd, IDC_SHOW_ALL_FILES, r.showAllFiles ? BST_CHECKED : BST_UNCHECKED);
  }
  SetDlgItemTextW(hWnd, IDC_AT_COMMAND, ShownText(r.userAtCommand).c_str());
}

// The firmware list switched: the person's pick stays when the other list holds it.
void SwitchFirmwareList(HWND hWnd, UpgradeFilesRequest& r) {
  // The pick must be read from the list still on screen, before showAllFiles changes which list
  // ShownFirmwareList returns.
  const std::string pick = Picked(hWnd, IDC_FIRMWARE_LIST, ShownFirmwareList(r));
  r.showAllFiles = IsDlgButtonChecked(hWnd, IDC_SHOW_ALL_FILES) == BST_CHECKED;
  // A copy, so setting its selection leaves the request's stored list untouched.
  UpgradeFileList shown = ShownFirmwareList(r);
  shown.selected = PreselectedFileEntry(shown.entries, pick);
  FillList(hWnd, IDC_FIRMWARE_LIST, shown);
}

INT_PTR CALLBACK UpgradeFilesProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    ShowUpgradeFiles(hWnd, *reinterpret_cast<Showing<UpgradeFilesRequest>*>(lParam)->request);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  UpgradeFilesRequest& r = *ShowingOf<UpgradeFilesRequest>(hWnd).request;
  switch (LOWORD(wParam)) {
    case IDC_OPTIONS_BUTTON:
      // The engine's options callback runs while this dialog stays open beneath it.
      if (r.onOptions) r.onOptions();
      return TRUE;
    case IDC_SHOW_ALL_FILES:
      SwitchFirmwareList(hWnd, r);
      return TRUE;
    case IDOK:
      // The chosen fields are written only at OK; Cancel leaves them as they were, though a
      // switched showAllFiles stays.
      r.chosenLoader = r.withLoader ? Picked(hWnd, IDC_LOADER_LIST, r.loader) : std::string();
      r.chosenFirmware = Picked(hWnd, IDC_FIRMWARE_LIST, ShownFirmwareList(r));
      r.chosenAtCommand = EditedText(ControlText(hWnd, IDC_AT_COMMAND));
      EndDialog(hWnd, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(hWnd, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

DialogResult BuilderDialogBoxes::ChooseModemFamily(int& family) {
  int chosen = -1;
  const DialogResult result = Show(m_owner(), IDD_MODEM_TYPES, ModemTypesProc, chosen, m_ui);
  // On Cancel or failure the caller's family is left unchanged.
  if (result == DialogResult::Ok) family = chosen;
  return result;
}

DialogResult BuilderDialogBoxes::EditOptions(OptionsTexts& texts) {
  return Show(m_owner(), IDD_OPTIONS, OptionsProc, texts, m_ui);
}

DialogResult BuilderDialogBoxes::ChooseUpgradeFiles(UpgradeFilesRequest& request) {
  // The template with the loader list is used when the loader module is part of the run, and the
  // firmware-only template otherwise.
  return Show(m_owner(), request.withLoader ? IDD_UPGRADE_FILES : IDD_FIRMWARE_FILE,
              UpgradeFilesProc, request, m_ui);
}

}  // namespace zefra::win32
