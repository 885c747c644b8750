/*
 * Prints and previews the results log through one high-resolution QPrinter that is made on first
 * use. Print asks for a page range. PrintPages then draws each page with OnPrint, which has the
 * engine set the page's line range, places and draws three header texts, and has OnDraw draw that
 * range below them. Preview is a non-modal dialog that redraws every page when it asks for them,
 * and it clears the document's preview flag when it closes. All pages of one print share the time
 * stamped when that print starts.
 */
#include "log/ResultsPrinter.h"

#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <ctime>

#include "log/ResultsOutput.h"
#include "package/ZefraDoc.h"
#include "ui/NameText.h"

namespace zefra::gui {

namespace {
// A twip is 1/1440 inch, so twips times dots per inch divided by this gives device pixels.
constexpr int kTwipsPerInch = 1440;
// The size on paper is the printer's default for the face: 10 points fits 51 lines with
// their leading on every common paper size.
constexpr int kPrintPointSize = 10;
}  // namespace

CResultsPrinter::CResultsPrinter(CZefraDoc& doc, QWidget* parent)
    : m_doc(doc), m_pParent(parent) {}

CResultsPrinter::~CResultsPrinter() { EndPreview(); }

QFont CResultsPrinter::PrintFont() {
  QFont font(QStringLiteral("Times New Roman"), kPrintPointSize, QFont::Normal, false);
  font.setStyleHint(QFont::Serif, QFont::PreferDefault);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

int CResultsPrinter::OnPreparePrinting(bool preview) {
  if (preview) m_doc.m_bPreviewActive = 1;
  return PrintPageCount(m_doc.m_nLineCount);
}

void CResultsPrinter::OnPrint(QPainter& painter, QPrinter& printer, int page) {
  // This call must come first, because it sets the line range that OnDraw reads for this page.
  PreparePrintPage(m_doc, page);
  // A sheet that falls out of the pile still says what it is: product, date and page, with
  // the log lines below.
  const QFont previous = painter.font();
  painter.setFont(PrintFont());
  const QFontMetrics fm(painter.font(), &printer);
  // The line pitch is measured against the printer, so it is in device pixels and not screen
  // pixels.
  const int spacing = fm.height() + fm.leading();
  // Outside PrintPages the stamp is invalid, so a page drawn on its own shows the current time.
  const QDateTime printed = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
  const QStringList header = PageHeader(page, PrintPageCount(m_doc.m_nLineCount), printed);
  const int width = static_cast<int>(printer.pageLayout().paintRectPixels(printer.resolution()).width());
  // For example, a width of 7 at 1200 dpi gives 7 * 1200 / 1440 = 5 pixels, because integer
  // division drops the fraction.
  const int x = m_doc.m_nCharWidth * printer.resolution() / kTwipsPerInch;
  painter.setPen(Qt::black);
  // Two average characters are the minimum gap between header texts; the result gives each text's
  // column and line, and how many lines the header uses.
  const PageHeaderPlacement at =
      PlacePageHeader(width, x, fm.averageCharWidth() * 2, fm.horizontalAdvance(header[0]),
                      fm.horizontalAdvance(header[1]), fm.horizontalAdvance(header[2]));
  // Only the title is cut short, with an ellipsis at the right edge; the date and page texts are
  // drawn whole.
  painter.drawText(QRect(at.titleX, at.titleLine * spacing, width - at.titleX, spacing),
                   Qt::AlignLeft, fm.elidedText(header[0], Qt::ElideRight, width - at.titleX));
  painter.drawText(QRect(at.printedX, at.printedLine * spacing, width - at.printedX, spacing),
                   Qt::AlignLeft, header[1]);
  painter.drawText(QRect(at.pageX, at.pageLine * spacing, width - at.pageX, spacing),
                   Qt::AlignLeft, header[2]);
  painter.setFont(previous);
  painter.save();
  // The log starts one blank line below the header; save and restore undo the shift before the
  // next page.
  painter.translate(0, (at.lines + 1) * spacing);
  OnDraw(painter, printer);
  painter.restore();
}

QStringList CResultsPrinter::PageHeader(int page, int pages, const QDateTime& printed) const {
  // Zero-initialised, so the seconds and the remaining fields are 0; std::tm counts years from
  // 1900 and months from 0.
  std::tm at{};
  const QDate date = printed.date();
  const QTime time = printed.time();
  at.tm_year = date.year() - 1900;
  at.tm_mon = date.month() - 1;
  at.tm_mday = date.day();
  at.tm_hour = time.hour();
  at.tm_min = time.minute();
  const PrintPageHeader header = PrintHeader(m_doc, page, pages, at);
  // The title goes through the name-byte conversion; the date and page texts are read as Latin-1.
  return {FromNameBytes(header.title), QString::fromLatin1(header.printed.c_str()),
          QString::fromLatin1(header.page.c_str())};
}

void CResultsPrinter::OnDraw(QPainter& painter, QPrinter& printer) {
  const QFont previous = painter.font();
  QFont font = PrintFont();
  painter.setFont(font);
  const QFontMetrics fm(font, &printer);
  const int spacing = fm.height() + fm.leading();
  // The screen's average character width, taken as twips, is the left margin on paper.
  const int x = m_doc.m_nCharWidth * printer.resolution() / kTwipsPerInch;
  const PrintLineRange lines = PrintedLines(m_doc);
  painter.setPen(Qt::black);
  // k starts again at 0 on every page, so the page's first line goes at the top with its baseline
  // at the ascent.
  for (int i = lines.first; i < lines.end; ++i) {
    const int k = i - lines.first;
    painter.drawText(x, k * spacing + fm.ascent(), QString::fromLatin1(m_doc.m_astrLog[i].c_str()));
  }
  painter.setFont(previous);
}

void CResultsPrinter::PrintPages(QPrinter& printer, int fromPage, int toPage) {
  QPainter painter;
  // If the printer cannot be opened, nothing is drawn and no time is stamped.
  if (!painter.begin(&printer)) return;
  // Every page of one print carries the same date.
  m_printTime = QDateTime::currentDateTime();
  for (int page = fromPage; page <= toPage; ++page) {
    // A new sheet is started only between pages, so n pages use n sheets and none are left blank
    // at the end.
    if (page > fromPage) printer.newPage();
    OnPrint(painter, printer, page);
  }
  painter.end();
  // Reset to invalid so that later single-page draws use the current time.
  m_printTime = QDateTime();
}

void CResultsPrinter::OnFilePrint() {
  const int pages = OnPreparePrinting(false);
  QPrintDialog dialog(&Printer(), m_pParent);
  dialog.setMinMax(1, pages);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return;
  int from = 1, to = pages;
  QPrinter& printer = Printer();
  // Only an explicit page range narrows the print, and it is clamped to the page count; for
  // example, 3–99 of 5 pages prints pages 3 to 5.
  if (printer.printRange() == QPrinter::PageRange) {
    from = std::max(1, printer.fromPage());
    to = std::min(pages, printer.toPage());
  }
  PrintPages(printer, from, to);
}

void CResultsPrinter::OnFilePrintPreview() {
  // Only one preview can exist; the QPointer turns null once the dialog is deleted, so asking
  // again while it is open just raises it.
  if (m_pPreview) {
    m_pPreview->raise();
    return;
  }
  const int pages = OnPreparePrinting(true);
  // Not modal: like a preview in the frame, the main window's close request must reach it.
  auto* preview = new QPrintPreviewDialog(&Printer(), m_pParent);
  // Deletion on close nulls m_pPreview, which turns IsPreviewShown false and allows a new preview
  // later.
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowTitle(QStringLiteral("Print Preview"));
  // The preview asks for pages whenever it re-renders, and each request prints every page with a
  // fresh time stamp.
  QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                   [this](QPrinter* printer) {
                     PrintPages(*printer, 1, PrintPageCount(m_doc.m_nLineCount));
                   });
  // With the dialog as the context object, both connections end when the dialog is deleted.
  QObject::connect(preview, &QDialog::finished, preview, [this]() { m_doc.m_bPreviewActive = 0; });
  (void)pages;
  m_pPreview = preview;
  // show returns at once, so the main window keeps running while the preview is open.
  preview->show();
}

void CResultsPrinter::OnFilePrintSetup() {
  // The dialog edits the shared printer, so its settings carry over to later prints and previews.
  QPageSetupDialog dialog(&Printer(), m_pParent);
  dialog.exec();
}

// Made when first asked for: a printer loads the system's print services, which the window
// does not need to show itself.
QPrinter& CResultsPrinter::Printer() {
  // HighResolution draws at the printer's own resolution, which the twip and font conversions
  // above rely on.
  if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_pPrinter;
}

bool CResultsPrinter::IsPreviewShown() const { return !m_pPreview.isNull(); }

void CResultsPrinter::EndPreview() {
  // The flag is cleared even when no preview is open; closing the dialog also fires finished,
  // which clears it again, and deletes the dialog.
  m_doc.m_bPreviewActive = 0;
  if (m_pPreview) m_pPreview->close();
}

}  // namespace zefra::gui
