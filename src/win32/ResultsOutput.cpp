#include "ResultsOutput.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <ctime>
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

void TextAt(HDC dc, int x, int y, UINT align, const std::wstring& text) {
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// One page: the header line, then the prepared lines in black from the top of the printable
// area down, a blank line below the header.
void DrawPage(HDC dc, CZefraDoc& doc, int page, int pages, const std::tm& printedAt) {
  PreparePrintPage(doc, page);
  SetMapMode(dc, MM_TWIPS);
  HFONT font = CreatePrintFont();
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int spacing = metrics.tmHeight + metrics.tmExternalLeading;
  const int width = MulDiv(GetDeviceCaps(dc, HORZRES), 1440, GetDeviceCaps(dc, LOGPIXELSX));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const PrintPageHeader header = PrintHeader(doc, page, pages, printedAt);
  // The time beside the page number on the right: centred, it would run into a long title.
  TextAt(dc, doc.m_nCharWidth, 0, TA_LEFT, ShownText(header.title));
  TextAt(dc, width - doc.m_nCharWidth, 0, TA_RIGHT,
         Latin1Text(header.printed + "    " + header.page));
  const PrintLineRange lines = PrintedLines(doc);
  for (int i = lines.first; i < lines.end; ++i)
    TextAt(dc, doc.m_nCharWidth, -(i - lines.first + 2) * spacing, TA_LEFT,
           ShownText(doc.m_astrLog[i]));
  SelectObject(dc, previous);
  DeleteObject(font);
}

// Print to file: the file the printer's output goes to; false on Cancel.
bool ChoosePrintFile(HWND owner, std::wstring& path) {
  wchar_t name[MAX_PATH] = L"";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrTitle = L"Print to File";
  ofn.lpstrFilter = L"Printer Files (*.prn)\0*.prn\0All Files (*.*)\0*.*\0";
  ofn.lpstrDefExt = L"prn";
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&ofn)) return false;
  path = name;
  return true;
}

// Prints pages first..last, into `output` when it names a file; false when the document
// could not be started or a page failed.
bool PrintPages(HDC dc, CZefraDoc& doc, int first, int last, const std::wstring& output) {
  // Every page of one print carries the same time.
  const std::time_t now = std::time(nullptr);
  const std::tm printedAt = *std::localtime(&now);
  const int pages = PrintPageCount(doc.m_nLineCount);
  DOCINFOW info{};
  info.cbSize = sizeof(info);
  info.lpszDocName = L"Zefra upgrade results";
  if (!output.empty()) info.lpszOutput = output.c_str();
  if (StartDocW(dc, &info) <= 0) return false;
  bool ok = true;
  for (int page = first; ok && page <= last; ++page) {
    ok = StartPage(dc) > 0;
    if (!ok) break;
    DrawPage(dc, doc, page, pages, printedAt);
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
    // Cancel says nothing, and neither does a missing printer: the dialog has told that
    // itself. Any other failure to show it is told.
    const DWORD error = CommDlgExtendedError();
    if (error != 0 && error != PDERR_NODEFAULTPRN && error != PDERR_NODEVICES)
      StandardMessage(ui, "Could not create print dialog box");
    return;
  }
  int first = 1, last = pages;
  if (pd.Flags & PD_PAGENUMS) {
    first = std::max<int>(1, pd.nFromPage);
    last = std::min<int>(pages, pd.nToPage);
  }
  // The program asks for the file's name: left to the spooler, a name "FILE:" is not asked
  // for everywhere.
  std::wstring output;
  if ((pd.Flags & PD_PRINTTOFILE) && !ChoosePrintFile(owner, output)) {
    DeleteDC(pd.hDC);
    return;
  }
  if (!PrintPages(pd.hDC, doc, first, last, output) && GetLastError() != ERROR_CANCELLED)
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
