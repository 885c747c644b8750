/*
 * Shows the modal About box from its template and fills in the icon, the version line and a notice
 * built from the document's brand name. Any result other than OK or Cancel is taken as a failure
 * to show the box, and the front end reports it.
 */
#include "AboutDialog.h"

#include <string>

#include "DialogSupport.h"
#include "ResourceIds.h"
#include "WinText.h"
#include "core/AboutText.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

INT_PTR CALLBACK AboutProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Set here rather than named in the template: a build without the icon still shows
      // the box.
      HICON icon = LoadIconW(ResourceInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME));
      // The system's standard application icon is used when the program's own icon cannot be
      // loaded.
      if (!icon) icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
      SendDlgItemMessageW(hWnd, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      SetDlgItemTextW(hWnd, IDC_ABOUT_VERSION, Latin1Text(AboutVersionLine()).c_str());
      // lParam carries the address of doc.m_strBrandName passed by OnAppAbout. It stays valid
      // because DialogBoxParamW does not return until the dialog has ended.
      const auto* brand = reinterpret_cast<const std::string*>(lParam);
      SetDlgItemTextW(hWnd, IDC_ABOUT_NOTICE, ShownText(AboutNotice(*brand)).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hWnd, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void OnAppAbout(HWND owner, const CZefraDoc& doc, FrontEnd& ui) {
  const INT_PTR result =
      DialogBoxParamW(ResourceInstance(), MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc,
                      reinterpret_cast<LPARAM>(&doc.m_strBrandName));
  // DialogBoxParamW returns 0 or -1 when it cannot create the box, and both land here.
  if (result != IDOK && result != IDCANCEL) StandardMessage(ui, "Could not create About dialog box");
}

}  // namespace zefra::win32
