#pragma once
#include <windows.h>

namespace zefra {
class CZefraDoc;
class FrontEnd;
}  // namespace zefra

namespace zefra::win32 {

// About (57664): template 100 with the program icon, "Zefra for Windows 95/NT Version ...",
// "Firmware", "Upgrade", OK and the notice naming the settings' brand. "Could not create About
// dialog box" when it cannot be shown.
void OnAppAbout(HWND owner, const CZefraDoc& doc, FrontEnd& ui);

}  // namespace zefra::win32
