#pragma once
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <memory>

class QFont;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// Printing and print preview of the results log: the lines of the current pass in pages of
// 51, in "Times New Roman" (or the platform's serif), black, from the top-left corner of the
// printable area. One printer set-up is kept for print, preview and Print Setup.
class CResultsPrinter {
 public:
  CResultsPrinter(CZefraDoc& doc, QWidget* parent);
  ~CResultsPrinter();
  CResultsPrinter(const CResultsPrinter&) = delete;
  CResultsPrinter& operator=(const CResultsPrinter&) = delete;

  // Print (57607): the print dialog offers pages 1 to the page count; the chosen pages are
  // printed.
  void OnFilePrint();
  // Print Preview (57609): shows every page; m_bPreviewActive is set while it is shown.
  void OnFilePrintPreview();
  // Print Setup (57606): the printer's page set-up.
  void OnFilePrintSetup();

  bool IsPreviewShown() const;
  // Ends a shown preview (the close request of the main window ends only the preview) and
  // clears m_bPreviewActive.
  void EndPreview();

  // Preparation: the page count; the preview flag when it is a preview.
  int OnPreparePrinting(bool preview);
  // Prints pages from..to (1-based, within the page count) on the printer, a new sheet for
  // each page.
  void PrintPages(QPrinter& printer, int fromPage, int toPage);
  // One page: m_nPrintFirst and m_nPrintEnd for page n, the page header, then the printer
  // path of drawing below it.
  void OnPrint(QPainter& painter, QPrinter& printer, int page);
  // The header of a page: the product, the date of printing, "Page n of N".
  QStringList PageHeader(int page, int pages, const QDateTime& printed) const;

  // Face "Times New Roman", falling back on the platform's serif, normal weight, upright.
  static QFont PrintFont();

  // The printer set-up, made on first use.
  QPrinter& Printer();
  bool HasPrinter() const { return m_pPrinter != nullptr; }

 private:
  void OnDraw(QPainter& painter, QPrinter& printer);

  CZefraDoc& m_doc;
  QWidget* m_pParent;
  std::unique_ptr<QPrinter> m_pPrinter;
  QPointer<QPrintPreviewDialog> m_pPreview;
  QDateTime m_printTime;  // of the print under way
};

}  // namespace zefra::gui
