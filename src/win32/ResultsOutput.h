#pragma once
#include <windows.h>

namespace zefra {
class CZefraDoc;
class FrontEnd;
}  // namespace zefra

namespace zefra::win32 {

// Copy (57634): the log's clipboard text as CF_TEXT; "Error copying data to the Clipboard"
// when the clipboard cannot take it.
void OnEditCopy(HWND owner, const CZefraDoc& doc, FrontEnd& ui);

// Print (57607): the platform's print dialog, then the log in pages of 51 lines.
void OnFilePrint(HWND owner, CZefraDoc& doc, FrontEnd& ui);

// Print Setup (57606): the platform's printer set-up dialog; the choice is kept for Print.
void OnFilePrintSetup(HWND owner);

}  // namespace zefra::win32
