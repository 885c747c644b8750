#include "ResultsOutput.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "WinText.h"
#include "core/FrontEnd.h"
#include "log/ResultsOutput.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

// The printer Print Setup chose, kept for Print for the life of the program.
struct PrinterChoice {
  HGLOBAL devMode = nullptr;
  HGLOBAL devNames = nullptr;
};

PrinterChoice& KeptPrinter() {
  static PrinterChoice choice;
  return choice;
}

// Twips per point: the printer path works in twips.
constexpr int kTwipsPerPoint = 20;
// The face's default size on paper: 10 points fit 51 lines with their leading on every
// common paper size.
constexpr int kPrintPointSize = 10;

HFONT CreatePrintFont() {
  return CreateFontW(-kPrintPointSize * kTwipsPerPoint, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
}

// One page: the prepared lines in black, from the top of the printable area down.
void DrawPage(HDC dc, CZefraDoc& doc, int page) {
  PreparePrintPage(doc, page);
  SetMapMode(dc, MM_TWIPS);
  HFONT font = CreatePrintFont();
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int spacing = metrics.tmHeight + metrics.tmExternalLeading;
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const PrintLineRange lines = PrintedLines(doc);
  for (int i = lines.first; i < lines.end; ++i) {
    const std::wstring text = ShownText(doc.m_astrLog[i]);
    TextOutW(dc, doc.m_nCharWidth, -(i - lines.first) * spacing, text.c_str(),
             static_cast<int>(text.size()));
  }
  SelectObject(dc, previous);
  DeleteObject(font);
}

// Prints pages first..last; false when the document could not be started or a page failed.
bool PrintPages(HDC dc, CZefraDoc& doc, int first, int last, bool toFile) {
  DOCINFOW info{};
  info.cbSize = sizeof(info);
  info.lpszDocName = L"Zefra upgrade results";
  // The system asks for the file's name.
  if (toFile) info.lpszOutput = L"FILE:";
  if (StartDocW(dc, &info) <= 0) return false;
  bool ok = true;
  for (int page = first; ok && page <= last; ++page) {
    ok = StartPage(dc) > 0;
    if (!ok) break;
    DrawPage(dc, doc, page);
    ok = EndPage(dc) > 0;
  }
  if (ok) {
    EndDoc(dc);
  } else {
    AbortDoc(dc);
  }
  return ok;
}

}  // namespace

void OnEditCopy(HWND owner, const CZefraDoc& doc, FrontEnd& ui) {
  const std::string text = ClipboardText(doc);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) {
    StandardMessage(ui, kMsgClipboardError);
    return;
  }
  if (void* bytes = GlobalLock(block)) {
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
  }
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    StandardMessage(ui, kMsgClipboardError);
    return;
  }
  EmptyClipboard();
  // Taken, the block is the clipboard's; refused, it is still ours.
  const bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  if (!taken) {
    GlobalFree(block);
    StandardMessage(ui, kMsgClipboardError);
  }
}

void OnFilePrint(HWND owner, CZefraDoc& doc, FrontEnd& ui) {
  const int pages = PrintPageCount(doc.m_nLineCount);
  PrinterChoice& kept = KeptPrinter();
  PRINTDLGW pd{};
  pd.lStructSize = sizeof(pd);
  pd.hwndOwner = owner;
  pd.hDevMode = kept.devMode;
  pd.hDevNames = kept.devNames;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
  pd.nMinPage = 1;
  pd.nMaxPage = static_cast<WORD>(std::min(pages, 0xFFFF));
  pd.nFromPage = 1;
  pd.nToPage = pd.nMaxPage;
  pd.nCopies = 1;
  const BOOL chosen = PrintDlgW(&pd);
  kept.devMode = pd.hDevMode;
  kept.devNames = pd.hDevNames;
  if (!chosen) {
    // Cancel says nothing; a dialog that could not be shown (no printer) is told.
    if (CommDlgExtendedError() != 0) StandardMessage(ui, "Could not create print dialog box");
    return;
  }
  int first = 1, last = pages;
  if (pd.Flags & PD_PAGENUMS) {
    first = std::max<int>(1, pd.nFromPage);
    last = std::min<int>(pages, pd.nToPage);
  }
  const bool toFile = (pd.Flags & PD_PRINTTOFILE) != 0;
  if (!PrintPages(pd.hDC, doc, first, last, toFile) && GetLastError() != ERROR_CANCELLED)
    StandardMessage(ui, "Could not print the upgrade results");
  DeleteDC(pd.hDC);
}

void OnFilePrintSetup(HWND owner) {
  PrinterChoice& kept = KeptPrinter();
  PRINTDLGW pd{};
  pd.lStructSize = sizeof(pd);
  pd.hwndOwner = owner;
  pd.hDevMode = kept.devMode;
  pd.hDevNames = kept.devNames;
  pd.Flags = PD_PRINTSETUP;
  PrintDlgW(&pd);
  kept.devMode = pd.hDevMode;
  kept.devNames = pd.hDevNames;
}

}  // namespace zefra::win32
