/*
 * Builds the NUL-separated filter text the common dialogs take and runs the open or save dialog
 * for an engine request, giving back the chosen path as UTF-8. ShowFileDialog converts the
 * request's texts once and tries the dialog at most twice, the second time without the proposed
 * file name if the dialog rejected it.
 */
#include "FileDialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "WinText.h"
#include "core/FileDialog.h"
#include "core/Platform.h"

namespace zefra::win32 {

std::wstring DialogFilterText(const std::string& filter) {
  std::wstring out;
  for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
    out += ShownText(entry.label);
    out += L'\0';
    for (size_t i = 0; i < entry.patterns.size(); ++i) {
      if (i) out += L';';
      out += ShownText(entry.patterns[i]);
    }
    out += L'\0';
  }
  // Each entry already ends in NUL, so this one closes the list; an empty filter gives a single
  // NUL, which ShowFileDialog passes as no filter.
  out += L'\0';
  return out;
}

FileDialogResult ShowFileDialog(HWND owner, const FileDialogRequest& request, std::string& path) {
  const std::wstring filter = DialogFilterText(request.filter);
  const std::wstring title = ShownText(request.title);
  const std::wstring extension = ShownText(request.defaultExtension);
  const std::wstring directory = platform::WideFromUtf8(request.directory);
  std::wstring initial = platform::WideFromUtf8(request.initialName);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The buffer carries the proposed name in and receives the chosen path out.
    std::vector<wchar_t> buffer(32768, L'\0');
    // A longer name is cut, so the last element always stays NUL.
    initial.copy(buffer.data(), std::min(initial.size(), buffer.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (request.save && request.confirmOverwrite) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (!request.save) ofn.Flags |= OFN_FILEMUSTEXIST;
    const BOOL ok = request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (ok) {
      path = platform::Utf8FromWide(buffer.data());
      return FileDialogResult::Chosen;
    }
    const DWORD error = CommDlgExtendedError();
    // No extended error means the user cancelled; any error other than a rejected name ends as
    // Unavailable.
    if (error == 0) return FileDialogResult::Cancelled;
    // A proposed name the dialog will not take ("*.zsp" on some systems): offered without it.
    if (error != FNERR_INVALIDFILENAME || initial.empty()) break;
    initial.clear();
  }
  return FileDialogResult::Unavailable;
}

}  // namespace zefra::win32
