/*
 * Tests the main window's output commands: printing through CResultsPrinter, the print font, the
 * printer made on first use, print preview and how it blocks other commands, copying the log to
 * the clipboard, and the build command's checks. Each test uses FrameFixture. It fills the
 * document's log with AppendToLogStorage and reads the output back from a PDF file, a recording
 * paint device or the clipboard. The preview tests end the preview and pump messages before
 * checking the frame, because the preview goes away through the event loop.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FrameFixture.h"
#include "ScriptedMessageBoxes.h"
#include "run/CommandIds.h"
#include "app/OutputCommands.h"
#include "log/ResultsLog.h"
#include "log/ResultsPrinter.h"

namespace zefra::gui {
namespace {

using OutputTest = test::FrameFixture;

void FillLog(CZefraDoc& doc, int lines) {
  for (int i = 0; i < lines; ++i) AppendToLogStorage(doc, "Line " + std::to_string(i));
}

// Pages of a PDF written by Qt: its page objects (not the page tree).
int PdfPageCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot break the
  // search.
  const QString pdf = QString::fromLatin1(f.readAll());
  // The lookahead skips "/Pages", the page tree node, so only page objects are counted.
  return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

TEST_F(OutputTest, PrintedPagesHoldFiftyOneLinesEach) {
  QTemporaryDir dir;
  CResultsPrinter& printer = OutputCommandsOf(*frame)->Printer();
  // At 51 lines a page: 51 fits on 1 page, 52 needs 2, 102 fills 2, and 103 needs 3.
  for (auto [lines, pages] : {std::pair{51, 1}, {52, 2}, {102, 2}, {103, 3}}) {
    ClearLogStorage(doc());
    FillLog(doc(), lines);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QString::number(lines) + ".pdf");
    pdf.setOutputFileName(file);
    // OnPreparePrinting returns the page count, which then bounds the pages drawn.
    const int count = printer.OnPreparePrinting(false);
    EXPECT_EQ(count, pages) << lines;
    printer.PrintPages(pdf, 1, count);
    EXPECT_EQ(PdfPageCount(file), pages) << lines;
    // The last page drawn holds the remainder.
    EXPECT_EQ(doc().m_nPrintFirst, 51 * (pages - 1));
  }
  // Printing to a file must leave the preview flag clear.
  EXPECT_EQ(doc().m_bPreviewActive, 0) << "printing is no preview";
}

// A paint device that keeps the texts drawn on it and where.
class TextRecorder : public QPaintDevice {
 public:
  struct Text {
    QString text;
    QPointF at;
  };
  std::vector<Text> texts;
  // The engine is mutable, so this const override can hand out a non-const pointer to it.
  QPaintEngine* paintEngine() const override { return &m_engine; }

 protected:
  // A 9000 × 12000 device at 1200 dpi is a 7.5 by 10 inch sheet.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 9000;
      case PdmHeight: return 12000;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 1;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder& owner) : m_owner(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Positions are mapped through the painter's transform, so texts compare in device coordinates
    // whatever scaling the printer code sets.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      m_owner.texts.push_back({item.text(), painter()->transform().map(p)});
    }
    // User marks a custom engine, one that is neither a raster nor a printer engine.
    Type type() const override { return User; }

   private:
    TextRecorder& m_owner;
  };
  // Built with a reference to its owner, so the texts it records go into this device.
  mutable Engine m_engine{*this};
};

// Every printed page names the product, the date and the page, above its log lines.
TEST_F(OutputTest, EveryPrintedPageCarriesAHeader) {
  doc().m_strBrandName = "Korvo";
  doc().m_strProductName = "Veloma";
  FillLog(doc(), 60);
  CResultsPrinter& printer = OutputCommandsOf(*frame)->Printer();
  // The PDF printer supplies the page metrics, while the drawing itself goes to the recording
  // sheet.
  QPrinter metrics(QPrinter::HighResolution);
  metrics.setOutputFormat(QPrinter::PdfFormat);
  for (int page : {1, 2}) {
    TextRecorder sheet;
    QPainter painter(&sheet);
    printer.OnPrint(painter, metrics, page);
    painter.end();
    auto find = [&](const QString& t) {
      return std::find_if(sheet.texts.begin(), sheet.texts.end(),
                          [&](const TextRecorder::Text& r) { return r.text == t; });
    };
    const auto product = find(QStringLiteral("Korvo Veloma firmware upgrade results"));
    const auto number = find(QStringLiteral("Page %1 of 2").arg(page));
    const auto firstLine = find(QStringLiteral("Line %1").arg(51 * (page - 1)));
    ASSERT_NE(product, sheet.texts.end()) << page;
    ASSERT_NE(number, sheet.texts.end()) << page;
    ASSERT_NE(firstLine, sheet.texts.end()) << page;
    // A smaller y means higher on the page, so the header sits above the log lines.
    EXPECT_LT(product->at.y(), firstLine->at.y());
    // Only the current year is checked, because the date format is not fixed here.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_NE(std::find_if(sheet.texts.begin(), sheet.texts.end(),
                           [&](const TextRecorder::Text& r) { return r.text.contains(year); }),
              sheet.texts.end())
        << "the date";
  }
}

TEST_F(OutputTest, PrintFontIsTimesNewRomanOrThePlatformSerif) {
  const QFont font = CResultsPrinter::PrintFont();
  EXPECT_EQ(font.family(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_FALSE(font.italic());
  // QFontInfo reports the family actually matched. Where Times New Roman is missing, that is a
  // serif substitute.
  const QString used = QFontInfo(font).family();
  EXPECT_TRUE(used == QStringLiteral("Times New Roman") || used.contains(QStringLiteral("Serif")))
      << used.toStdString();
}

// Making a printer loads the platform's print system; a window that is never printed from
// must not pay for it at start. Once made, the one set-up serves every print command.
TEST_F(OutputTest, ThePrinterIsMadeOnFirstUseAndKept) {
  CResultsPrinter& printer = OutputCommandsOf(*frame)->Printer();
  // No printer exists until Printer() is first called.
  EXPECT_FALSE(printer.HasPrinter());
  QPrinter& first = printer.Printer();
  first.setPageOrientation(QPageLayout::Landscape);
  EXPECT_TRUE(printer.HasPrinter());
  // Later calls return the same object, so a setting made once stays for every print command.
  EXPECT_EQ(&printer.Printer(), &first);
  EXPECT_EQ(printer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// A close request during a preview ends only the preview.
TEST_F(OutputTest, PreviewSetsTheFlagAndTheCloseRequestEndsIt) {
  EnableCommands();
  FillLog(doc(), 60);
  CResultsPrinter& printer = OutputCommandsOf(*frame)->Printer();
  frame->OnCommand(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(doc().m_bPreviewActive, 1);
  EXPECT_TRUE(printer.IsPreviewShown());

  // Returns true when a preview was there to end.
  EXPECT_TRUE(EndPrintPreview(*frame));
  CZefraView::PumpWaitingMessages();
  // Flushes deferred deletions, so the preview window is really gone before the checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(doc().m_bPreviewActive, 0);
  EXPECT_FALSE(printer.IsPreviewShown());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(EndPrintPreview(*frame)) << "no preview left to end";
}

TEST_F(OutputTest, CopyPutsTheCurrentPassWithCrLfOnTheClipboard) {
  EnableCommands();
  // kLogPassLines fills one pass, so the next append wraps: a marker line is written first, then
  // "a".
  FillLog(doc(), kLogPassLines);
  AppendToLogStorage(doc(), "a");  // wraps: the marker, then a
  AppendToLogStorage(doc(), "b");
  frame->OnCommand(ID_EDIT_COPY);
  // Only the current pass is copied, each line ended with CR LF.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("----Wrapped----Wrapped----Wrapped----\r\na\r\nb\r\n"));
}

TEST_F(OutputTest, BuildCommandRunsTheEngineChecks) {
  EnableCommands();
  test::ScriptedMessageBoxes boxes;
  // With Tessin as the family and "NOFILE" as the load module, building stops at the engine's
  // check for firmware files.
  doc().m_nModemFamily = kFamilyTessin;
  doc().m_strLoadModuleFile = "NOFILE";
  frame->OnCommand(ID_BUILD_EXECUTABLE);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "No firmware files selected");
  EXPECT_EQ(boxes.boxes[0].caption, "User Error");
}


// While the preview is shown no command starts from the main window; the preview is the
// frame's mode, as in the frame's own preview.
TEST_F(OutputTest, NoCommandStartsWhileThePreviewIsShown) {
  EnableCommands();
  FillLog(doc(), 60);
  doc().m_bDetectRequested = 0;
  doc().m_bFilesSelected = 1;  // an Upgrade that did start would ask nothing
  const int commands[] = {ID_INITIATE_UPGRADE, ID_FILE_NEW,          ID_FILE_OPEN,
                          ID_FILE_SAVE_AS,     ID_SELECT_UPGRADE_FILES, ID_DETECT_MODEMS,
                          ID_BUILD_EXECUTABLE, ID_CONFIGURE_AUTO,    ID_CONFIGURE_MANUAL,
                          ID_FILE_PRINT,       ID_SAVE_UPGRADE_RESULTS, ID_EDIT_COPY,
                          ID_EXTRACT_FROM_OTHER_EXE};
  // Before the preview, every command in the list is offered.
  for (int id : commands) ASSERT_TRUE(frame->UpdateCommand(id)) << id;
  frame->OnCommand(ID_FILE_PRINT_PREVIEW);
  ASSERT_EQ(doc().m_bPreviewActive, 1);

  for (int id : commands) EXPECT_FALSE(frame->UpdateCommand(id)) << id;
  // Even called directly, Upgrade does not start while the preview is shown.
  frame->OnCommand(ID_INITIATE_UPGRADE);
  EXPECT_EQ(doc().m_bUpgradeInProgress, 0);

  EndPrintPreview(*frame);
  CZefraView::PumpWaitingMessages();
  // Once the preview ends and messages are pumped, every command is offered again.
  for (int id : commands) EXPECT_TRUE(frame->UpdateCommand(id)) << id;
}

}  // namespace
}  // namespace zefra::gui
