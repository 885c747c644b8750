/*
 * Drives the upgrade-file, firmware-file and options dialogs with ExecDriven. ExecDriven runs a
 * dialog and hands it to a callback that reads and sets controls found by id names; the test then
 * checks what the request or texts hold afterwards. UpgradeFilesRequestFor builds its request from
 * the current folder, so RequestIn switches into the test folder for that call only. SettingsDir
 * supplies mixed-case S-record names, other files and a directory. The options tests cover length
 * limits, line endings, cancelling and a small screen, and the last test checks that names outside
 * UTF-8 keep their bytes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "DialogDriver.h"
#include "ScriptedMessageBoxes.h"
#include "dlg/FirmwareFileDlg.h"
#include "dlg/OptionsDlg.h"
#include "dlg/UpgradeFilesDlg.h"
#include "dlg/WindowBuilderDialogs.h"
#include "fakes/ScriptedFrontEnd.h"
#include "package/ZefraDoc.h"
#include "run/UpgradeFileChoice.h"

namespace zefra::gui::test {
namespace {

// Copies the item texts in list order, so a test compares the whole offer, sort order included.
QStringList Entries(QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

// The request the engine shows the dialog with, for the files of `dir`.
UpgradeFilesRequest RequestIn(const QString& dir, bool withLoader, bool upgradeMode,
                              const std::string& loader, const std::string& firmware,
                              const std::string& atCommand = "") {
  // The request is built from whatever folder is current, so the call runs inside dir and the
  // previous folder is restored afterwards. QFile::encodeName turns the Qt path into the file
  // system's bytes.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(QFile::encodeName(dir).toStdString());
  UpgradeFilesRequest request =
      UpgradeFilesRequestFor(withLoader, upgradeMode, loader, firmware, atCommand);
  std::filesystem::current_path(before);
  return request;
}

// A settings directory: S-record files in mixed letter case, other files and a folder whose
// name looks like an S-record file.
class SettingsDir : public ::testing::Test {
 protected:
  // Files are created empty, since only their names matter. folder.s37 is a directory with an
  // S-record suffix, and the expected lists below show it is never offered.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Loader.S37", "firm_b.s37", "firm_a.s37", "notes.txt", "a.zsp"}) {
      QFile f(dir.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.s37")));
  }
  QTemporaryDir dir;
};

// The stored names "loader" and "FIRM_B" select Loader.S37 and firm_b.s37: the match ignores case
// and needs the stored text only as a prefix. Both lists hold the same three S-record files sorted
// without regard to case (firm_a, firm_b, Loader), never notes.txt, a.zsp or the folder. OK (id 1)
// copies the edited AT command back into the request.
TEST_F(SettingsDir, TessinListsOfferSRecordFilesAndSelectByCaseBlindPrefix) {
  UpgradeFilesRequest request = RequestIn(dir.path(), true, false, "loader", "FIRM_B", "AT&F");
  CUpgradeFilesDlg dlg(nullptr, request);
  QStringList loaderEntries, firmwareEntries;
  const int result = ExecDriven(dlg, [&](QDialog& d) {
    loaderEntries = Entries(Control<QComboBox>(d, "1009"));
    firmwareEntries = Entries(Control<QComboBox>(d, "1010"));
    EXPECT_EQ(Control<QLineEdit>(d, "1003")->text(), QStringLiteral("AT&F"));
    Control<QLineEdit>(d, "1003")->setText(QStringLiteral("ATZ"));
    Click(d, "1");
  });
  ASSERT_EQ(result, QDialog::Accepted);
  const QStringList expected{"firm_a.s37", "firm_b.s37", "Loader.S37"};
  EXPECT_EQ(loaderEntries, expected);
  EXPECT_EQ(firmwareEntries, expected);
  EXPECT_EQ(request.chosenLoader, "Loader.S37");
  EXPECT_EQ(request.chosenFirmware, "firm_b.s37");
  EXPECT_EQ(request.chosenAtCommand, "ATZ");
}

// The firmware list offers S-record files; "Show all files" offers every ordinary file, the
// settings file and executables included. A stored name of another kind is offered as it is.
TEST_F(SettingsDir, FirmwareListOffersSRecordFilesUnlessAllFilesAreAskedFor) {
  // NOFILE matches no entry, so nothing is selected (index -1) and OK gives back an empty firmware
  // name. Checking AllFiles adds a.zsp and notes.txt but still not folder.s37.
  UpgradeFilesRequest request = RequestIn(dir.path(), false, false, "", "NOFILE");
  CFirmwareFileDlg dlg(nullptr, request);
  QStringList entries, allEntries;
  int selected = 0;
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         entries = Entries(Control<QComboBox>(d, "1010"));
                         selected = Control<QComboBox>(d, "1010")->currentIndex();
                         auto* all = Control<QCheckBox>(d, "AllFiles");
                         ASSERT_NE(all, nullptr);
                         all->click();
                         allEntries = Entries(Control<QComboBox>(d, "1010"));
                         Click(d, "1");
                       }),
            QDialog::Accepted);
  EXPECT_EQ(entries, (QStringList{"firm_a.s37", "firm_b.s37", "Loader.S37"}));
  EXPECT_EQ(allEntries, (QStringList{"a.zsp", "firm_a.s37", "firm_b.s37", "Loader.S37",
                                     "notes.txt"}));
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(request.chosenFirmware, "");

  // A stored name that is not an S-record file opens with AllFiles already checked, so the name
  // can be shown and given back unchanged.
  UpgradeFilesRequest other = RequestIn(dir.path(), false, false, "", "notes.txt");
  CFirmwareFileDlg otherDlg(nullptr, other);
  ExecDriven(otherDlg, [&](QDialog& d) {
    auto* all = Control<QCheckBox>(d, "AllFiles");
    EXPECT_TRUE(all && all->isChecked());
    Click(d, "1");
  });
  EXPECT_EQ(other.chosenFirmware, "notes.txt");
}

// In upgrade mode the lists are not read from the folder. The loader list holds only the stored
// ldr.s37 although Loader.S37 exists, and the firmware list shows fw.s37, which is not in the
// folder. Cancel (id 2) leaves every chosen field empty even though the AT command was edited.
TEST_F(SettingsDir, UpgradeModeOffersOnlyTheStoredNamesAndCancelKeepsTheCopies) {
  UpgradeFilesRequest request = RequestIn(dir.path(), true, true, "ldr.s37", "fw.s37", "ATI");
  CUpgradeFilesDlg dlg(nullptr, request);
  QStringList loaderEntries;
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         loaderEntries = Entries(Control<QComboBox>(d, "1009"));
                         EXPECT_EQ(Control<QComboBox>(d, "1010")->currentText(),
                                   QStringLiteral("fw.s37"));
                         Control<QLineEdit>(d, "1003")->setText(QStringLiteral("changed"));
                         Click(d, "2");
                       }),
            QDialog::Rejected);
  EXPECT_EQ(loaderEntries, QStringList{"ldr.s37"});
  EXPECT_EQ(request.chosenLoader, "");  // Cancel gives nothing back
  EXPECT_EQ(request.chosenAtCommand, "");
}

// Button 1014 opens the options dialog modally from inside the firmware dialog. The zero-delay
// timer therefore runs once that inner modal loop starts: it finds options as the active modal
// widget, sets field 1019 and confirms. The firmware dialog is then cancelled, yet the document
// keeps the new product name and the changed flag, because onOptions edits doc through
// EditOptions.
TEST_F(SettingsDir, OptionsConfirmedFromTheFileDialogStayWhenTheFileDialogIsCancelled) {
  CZefraDoc doc;
  doc.m_strProductName = "Veloma";
  zefra::test::FakeClock clock;
  zefra::test::ScriptedFrontEnd ui(doc, clock);
  CWindowBuilderDialogs dialogs(nullptr);
  UpgradeFilesRequest request = RequestIn(dir.path(), false, false, "", "NOFILE");
  request.onOptions = [&] { return EditOptions(doc, dialogs, ui); };
  CFirmwareFileDlg dlg(nullptr, request);
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         QTimer::singleShot(0, [] {
                           auto* options = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(options, nullptr);
                           Control<QLineEdit>(*options, "1019")->setText(QStringLiteral("V.90"));
                           Click(*options, "1");
                         });
                         Click(d, "1014");
                         Click(d, "2");
                       }),
            QDialog::Rejected);
  EXPECT_EQ(doc.m_strProductName, "V.90");
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
}

// The revision is 16 characters, one over the field's 15, as can arrive from a file. The first OK
// shows one exclamation box, keeps the dialog open and selects the whole over-long text. One
// Backspace is accepted even though typing more would not be, and the second OK stores 15
// characters.
TEST(OptionsDialog, TextLongerThanItsLimitKeepsTheDialogOpenUntilShortened) {
  ScriptedMessageBoxes boxes;
  OptionsTexts texts;
  texts.m_strBrandName = "Korvo";
  texts.m_strFirmwareRevision = std::string(16, 'r');  // from a file, one over the limit
  COptionsDlg dlg(nullptr, texts);
  bool openAfterFirstOk = false;
  QString firstOkSelection;
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         Click(d, "1");
                         openAfterFirstOk = d.isVisible();
                         firstOkSelection = Control<QLineEdit>(d, "1014")->selectedText();
                         // Shortening the over-long text by one key is allowed.
                         auto* revision = Control<QLineEdit>(d, "1014");
                         revision->end(false);
                         QTest::keyClick(revision, Qt::Key_Backspace);
                         Click(d, "1");
                       }),
            QDialog::Accepted);
  EXPECT_TRUE(openAfterFirstOk);
  EXPECT_EQ(firstOkSelection, QString(16, 'r'));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter no more than 15 characters.");
  EXPECT_EQ(boxes.boxes[0].caption, "Zefra");
  EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(texts.m_strFirmwareRevision, std::string(15, 'r'));
}

// Ninety typed characters stop at each field's limit: 80 for 1018 and 1019, 30 for 1020 and 15 for
// 1014. The dialog is cancelled, since only the typing is checked.
TEST(OptionsDialog, TypingStopsAtTheLimitOfEachLimitedField) {
  OptionsTexts texts;
  COptionsDlg dlg(nullptr, texts);
  std::map<std::string, int> typed;
  ExecDriven(dlg, [&](QDialog& d) {
    for (const char* id : {"1018", "1019", "1020", "1014"}) {
      auto* edit = Control<QLineEdit>(d, id);
      QTest::keyClicks(edit, QString(90, 'x'));
      typed[id] = static_cast<int>(edit->text().size());
    }
    Click(d, "2");
  });
  EXPECT_EQ(typed, (std::map<std::string, int>{{"1018", 80}, {"1019", 80}, {"1020", 30},
                                               {"1014", 15}}));
}

// The stored texts separate lines with CR LF while the edit shows plain LF. On OK every line
// break, including the one Enter adds, is written back as CR LF. m_strResponse2 and the rack flag
// are not edited and come back unchanged.
TEST(OptionsDialog, MultiLineTextsKeepCrLfAndEnterAddsALine) {
  OptionsTexts texts;
  texts.m_strUpgradeMessage = "First line\r\nSecond line";
  texts.m_strResponse2 = "OK\r\nCONNECT";
  texts.m_bUpgradeAllRackModems = 1;
  COptionsDlg dlg(nullptr, texts);
  QString shown;
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         auto* message = Control<QPlainTextEdit>(d, "1012");
                         shown = message->toPlainText();
                         message->moveCursor(QTextCursor::End);
                         QTest::keyClick(message, Qt::Key_Return);
                         QTest::keyClicks(message, QStringLiteral("Third"));
                         Click(d, "1");
                       }),
            QDialog::Accepted);
  EXPECT_EQ(shown, QStringLiteral("First line\nSecond line"));
  EXPECT_EQ(texts.m_strUpgradeMessage, "First line\r\nSecond line\r\nThird");
  EXPECT_EQ(texts.m_strResponse2, "OK\r\nCONNECT");
  EXPECT_EQ(texts.m_bUpgradeAllRackModems, 1);
}

// The timer is queued before EditOptions, because that call blocks in the dialog's modal loop
// until the callback types into 1020 and presses Cancel. EditOptions then returns false, and
// neither the phone nor m_bSettingsChanged changes.
TEST(OptionsDialog, CancelLeavesTheDocumentUnchanged) {
  CZefraDoc doc;
  doc.m_strSupportPhone = "800";
  zefra::test::FakeClock clock;
  zefra::test::ScriptedFrontEnd ui(doc, clock);
  CWindowBuilderDialogs dialogs(nullptr);
  bool ok = true;
  QTimer::singleShot(0, [] {
    auto* options = QApplication::activeModalWidget();
    Control<QLineEdit>(*options, "1020")->setText(QStringLiteral("999"));
    Click(*options, "2");
  });
  ok = EditOptions(doc, dialogs, ui);
  EXPECT_FALSE(ok);
  EXPECT_EQ(doc.m_strSupportPhone, "800");
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
}

// A 1366x768 screen at 150% leaves about 480 pixels of height for a dialog and its title
// bar. The dialog fits that, OK and Cancel in sight, its fields scrolling; it opens no larger
// than the screen.
TEST(OptionsDialog, FitsASmallScreenWithItsButtonsInSight) {
  // 440 for the dialog's inside, plus its title bar, stays within the roughly 480 pixels the small
  // screen offers.
  constexpr int kScaledScreenHeight = 440;
  OptionsTexts texts;
  COptionsDlg dlg(nullptr, texts);
  QRect frame, area, ok, cancel, inside;
  bool fieldsScroll = false;
  int minimumHeight = 0;
  ExecDriven(dlg, [&](QDialog& d) {
    area = d.screen()->availableGeometry();
    frame = d.frameGeometry();
    minimumHeight = d.minimumSizeHint().height();
    d.resize(d.width(), kScaledScreenHeight);
    // Lets the layout settle after the resize, before the buttons are measured against the
    // dialog's own rect.
    QCoreApplication::processEvents();
    inside = d.rect();
    // Each button's top-left is mapped into dialog coordinates so its rectangle compares with
    // d.rect().
    for (auto [id, rect] : {std::pair{"1", &ok}, std::pair{"2", &cancel}}) {
      auto* button = Control<QPushButton>(d, id);
      *rect = QRect(button->mapTo(&d, QPoint(0, 0)), button->size());
    }
    auto* scroll = d.findChild<QScrollArea*>();
    // A scroll maximum above zero shows the fields want more height than is left and scroll
    // instead of pushing the buttons out of sight.
    fieldsScroll = scroll && scroll->verticalScrollBar()->maximum() > 0;
    Click(d, "2");
  });
  EXPECT_TRUE(area.contains(frame));
  EXPECT_LE(minimumHeight, kScaledScreenHeight);
  EXPECT_EQ(inside.height(), kScaledScreenHeight);
  EXPECT_TRUE(inside.contains(ok));
  EXPECT_TRUE(inside.contains(cancel));
  EXPECT_TRUE(fieldsScroll);
}

// File names are the file system's bytes: shown decoded, stored as they are, so the file that
// is chosen is the file that is opened. A name in another encoding (from an older system)
// keeps its bytes too.
TEST(UpgradeFileNames, ChosenNameIsStoredAsTheFileSystemsBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Qt cannot name the Latin-1 file to remove it; the file system's own names can.
  struct RemoveByBytes {
    std::string path;
    // Declared after dir, so it is destroyed first and clears the folder by its raw bytes, errors
    // ignored, before QTemporaryDir's own cleanup.
    ~RemoveByBytes() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removal{dir.path().toStdString()};
  const std::string utf8 = "fw_\xC3\xA9.s37";  // fw_é.s37 as this system writes it
  const std::string latin1 = "old_\xE9.s37";    // written by a Latin-1 system
  for (const std::string& name : {utf8, latin1}) {
    // Each file holds a one-line S-record; the folder contains these two names only.
    std::ofstream(dir.path().toStdString() + "/" + name) << "S0030000FC\r\n";
  }
  struct Case {
    std::string pick;    // the entry chosen
    QString shown;       // how the list shows it
  } cases[] = {{utf8, QString::fromUtf8("fw_\xC3\xA9.s37")},
               {latin1, QString::fromUtf8("old_\xC3\xA9.s37")}};
  // Each name is picked by passing its exact bytes as the stored firmware. The list must show the
  // decoded text in cases[], while chosenFirmware returns the picked bytes, and opening that path
  // proves it names the real file.
  for (const Case& c : cases) {
    UpgradeFilesRequest request = RequestIn(dir.path(), false, false, "", c.pick);
    CFirmwareFileDlg dlg(nullptr, request);
    QString shown;
    ASSERT_EQ(ExecDriven(dlg,
                         [&](QDialog& d) {
                           shown = Control<QComboBox>(d, "1010")->currentText();
                           Click(d, "1");
                         }),
              QDialog::Accepted);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(request.chosenFirmware, c.pick);
    EXPECT_TRUE(std::ifstream(dir.path().toStdString() + "/" + request.chosenFirmware).good());
  }

  // In upgrade mode the list holds the stored name alone, shown decoded, given back unchanged.
  UpgradeFilesRequest exe = RequestIn(dir.path(), false, true, "", utf8);
  CFirmwareFileDlg upgrade(nullptr, exe);
  QString shown;
  ASSERT_EQ(ExecDriven(upgrade,
                       [&](QDialog& d) {
                         shown = Control<QComboBox>(d, "1010")->currentText();
                         Click(d, "1");
                       }),
            QDialog::Accepted);
  EXPECT_EQ(shown, QString::fromUtf8("fw_\xC3\xA9.s37"));
  // The bytes come back identical, not re-encoded from the shown text.
  EXPECT_EQ(exe.chosenFirmware, utf8);
}

}  // namespace
}  // namespace zefra::gui::test
