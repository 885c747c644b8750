// What the window scenarios under Wine cannot see or do from X: the texts inside a window
// (a question that is no system message box, so Wine's message box trace does not name it)
// and the close request a window gets while it is disabled (WM_CLOSE, as taskkill sends it;
// the system menu's close is refused by a disabled window).
//   window-probe text TITLE             the texts of the controls of the window titled TITLE
//   window-probe close TITLE            asks that window to close (WM_CLOSE)
//   window-probe click TITLE ID         clicks its button ID
//   window-probe settext TITLE ID TEXT  types TEXT into its control ID, replacing what is there
//   window-probe command TITLE ID       sends it the command ID, as its menu would
//   window-probe select TITLE ID N      selects entry N of its drop-down list ID
// Exit code 0, or 1 when no such window (or control) is shown.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(s.size() - 1);
  return s;
}

std::wstring TextOf(HWND hwnd) {
  // WM_GETTEXT reaches another process's controls.
  wchar_t text[1024] = {};
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  return text;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  const std::wstring text = TextOf(child);
  if (!text.empty()) std::printf("%s\n", Utf8(text).c_str());
  return TRUE;
}

HWND ShownWindow(const std::wstring& title) {
  for (HWND w = FindWindowW(nullptr, title.c_str()); w;
       w = FindWindowExW(nullptr, w, nullptr, title.c_str()))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window-probe text|close|click|settext|command TITLE [ID [TEXT]]\n");
    return 2;
  }
  const std::wstring what = argv[1];
  const HWND window = ShownWindow(argv[2]);
  if (!window) return 1;
  if (what == L"text") {
    EnumChildWindows(window, PrintChild, 0);
    return 0;
  }
  if (what == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (argc < 4) return 2;
  const int id = _wtoi(argv[3]);
  if (what == L"command") return PostMessageW(window, WM_COMMAND, id, 0) ? 0 : 1;
  const HWND control = GetDlgItem(window, id);
  if (!control) return 1;
  if (what == L"click") return PostMessageW(control, BM_CLICK, 0, 0) ? 0 : 1;
  if (what == L"select" && argc == 5) {
    const int entry = _wtoi(argv[4]);
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    // As a person's choice: the dialog hears of it.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
    return 0;
  }
  if (what == L"settext" && argc == 5) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    return 0;
  }
  return 2;
}
