/*
 * Tests the modem selection dialog, the automatic and manual configure commands, the modem family
 * dialog and the About box by driving each modal dialog from inside its own event loop. A dialog
 * built by the test runs under ExecDriven; a dialog that OnConfigureAuto or OnConfigureManual
 * builds for itself is reached through a zero-delay QTimer::singleShot that looks up
 * QApplication::activeModalWidget. ProbedDoc gives most tests the same three probed ports. Values
 * are read inside the driver, while the dialog is still open, and are compared after exec returns.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "DialogDriver.h"
#include "core/ZefraVersion.h"
#include "dlg/AboutDlg.h"
#include "dlg/ConfigureCommands.h"
#include "dlg/ModemListDlg.h"
#include "dlg/ModemTypesDlg.h"
#include "package/ZefraDoc.h"

namespace zefra::gui::test {
namespace {

// Copies the combo box's item texts in index order so a whole list can be checked with one
// EXPECT_EQ; an empty combo box gives an empty list.
QStringList Entries(QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

// Three probed ports: an identified Veloma modem on COM1, an unidentified modem on COM2 and
// an identified rack modem on COM3.
CZefraDoc ProbedDoc(int family) {
  CZefraDoc doc;
  doc.m_nModemFamily = family;
  doc.m_nPortCount = 3;
  doc.m_astrLineNames[0] = "Veloma modem on COM1";
  doc.m_astrLineNames[1] = "Unknown modem on COM2";
  doc.m_astrLineNames[2] = "Calvent modem on COM3";
  // One flag marks COM1 for every family but kFamilyCalvent and COM3 for kFamilyCalvent, so each
  // family sees one flagged port; COM2's entry keeps the CZefraDoc default.
  doc.m_abRackPort[0] = family == kFamilyCalvent ? 0 : 1;
  doc.m_abRackPort[2] = family == kFamilyCalvent ? 1 : 0;
  return doc;
}

TEST(ModemSelection, NonRackFamilyOffersEveryModemFoundIdentifiedOrNot) {
  CZefraDoc doc = ProbedDoc(kFamilyVeloma);
  CAutoConfigDlg dlg(nullptr, doc);
  // A stored name that matches no entry exactly; after OK the test expects the full text of the
  // COM2 entry.
  dlg.m_strModem = "unknown";
  dlg.m_strPrompt = "Select Veloma modem";
  QStringList entries;
  QString prompt, caption;
  // The driver reads the list, prompt and caption and then clicks the button named 1, so exec is
  // expected to return Accepted.
  ASSERT_EQ(ExecDriven(dlg,
                       [&](QDialog& d) {
                         entries = Entries(Control<QComboBox>(d, "1086"));
                         prompt = Control<QLabel>(d, "1011")->text();
                         caption = d.windowTitle();
                         Click(d, "1");
                       }),
            QDialog::Accepted);
  EXPECT_EQ(entries, (QStringList{"Veloma modem on COM1", "Unknown modem on COM2",
                                  "Calvent modem on COM3"}));
  EXPECT_EQ(prompt, QStringLiteral("Select Veloma modem"));
  EXPECT_EQ(caption, QStringLiteral("Auto Configure"));
  EXPECT_EQ(dlg.m_strModem, "Unknown modem on COM2");
}

// A stored choice that names no modem here gives way to the identified modem; with none to
// give way to, nothing is selected and OK waits for the person's pick.
TEST(ModemSelection, OkWaitsForAModemAndTheIdentifiedOneIsPreselected) {
  const struct {
    std::string stored;
    // Overrides the flag ProbedDoc set on COM1, so each case decides whether an identified modem
    // is there to preselect.
    int identified;  // m_abRackPort of the first entry
    QString shown;
    bool okAtOpen;
  } cases[] = {
      {"Korvo Veloma on COM9", 1, QStringLiteral("Veloma modem on COM1"), true},
      {"Korvo Veloma on COM9", 0, QString(), false},
  };
  for (const auto& c : cases) {
    CZefraDoc doc = ProbedDoc(kFamilyVeloma);
    doc.m_abRackPort[0] = c.identified;
    CAutoConfigDlg dlg(nullptr, doc);
    dlg.m_strModem = c.stored;
    QString shown;
    // okAtOpen starts opposite to the expected value, so the check fails if the driver never runs.
    bool okAtOpen = !c.okAtOpen, okAfterPick = false;
    ASSERT_EQ(ExecDriven(dlg,
                         [&](QDialog& d) {
                           shown = Control<QComboBox>(d, "1086")->currentText();
                           okAtOpen = Control<QPushButton>(d, "1")->isEnabled();
                           // With a modem preselected, Enter accepts and hides the dialog, and the
                           // next line ends the driver; with none, Enter must leave the dialog
                           // open so the test can pick COM2.
                           QTest::keyClick(&d, Qt::Key_Return);  // nothing without a modem
                           if (!d.isVisible()) return;
                           Control<QComboBox>(d, "1086")->setCurrentIndex(1);
                           okAfterPick = Control<QPushButton>(d, "1")->isEnabled();
                           Click(d, "1");
                         }),
              QDialog::Accepted);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(okAtOpen, c.okAtOpen);
    if (!c.okAtOpen) {
      EXPECT_TRUE(okAfterPick);
      EXPECT_EQ(dlg.m_strModem, "Unknown modem on COM2");
    } else {
      EXPECT_EQ(dlg.m_strModem, "Veloma modem on COM1");
    }
  }
}

TEST(ModemSelection, RackFamilyOffersOnlyIdentifiedRackModemsUnderTheRunCaption) {
  CZefraDoc doc = ProbedDoc(kFamilyCalvent);
  // With an upgrade in progress, the window caption is expected to come from m_strSelectCaption.
  doc.m_bUpgradeInProgress = 1;
  doc.m_strSelectCaption = "Select Calvent rack modem";
  CAutoConfigDlg dlg(nullptr, doc);
  QStringList entries;
  QString caption;
  // The driver cancels with the button named 2, so only the list and caption are checked, not
  // exec's result.
  ExecDriven(dlg, [&](QDialog& d) {
    entries = Entries(Control<QComboBox>(d, "1086"));
    caption = d.windowTitle();
    Click(d, "2");
  });
  EXPECT_EQ(entries, QStringList{"Calvent modem on COM3"});
  EXPECT_EQ(caption, QStringLiteral("Select Calvent rack modem"));
}

TEST(ModemSelection, AutoConfigureSetsAutomaticLineSettingsAndCutsThePort) {
  CZefraDoc doc = ProbedDoc(kFamilyVeloma);
  doc.m_strProductName = "Veloma";
  doc.m_strSelectedModem = "Veloma";
  doc.m_nBaudRateIndex = 3;
  doc.m_nParityIndex = 0;
  QString prompt;
  // Queued before the call so it fires only once OnConfigureAuto's dialog is running its modal
  // loop.
  QTimer::singleShot(0, [&] {
    QWidget& d = *QApplication::activeModalWidget();
    prompt = Control<QLabel>(d, "1011")->text();
    Click(d, "1");
  });
  ASSERT_TRUE(OnConfigureAuto(nullptr, doc));
  EXPECT_EQ(prompt, QStringLiteral("Select Veloma modem"));
  EXPECT_EQ(doc.m_strSelectedModem, "Veloma modem on COM1");
  EXPECT_EQ(doc.m_strPortName, "COM1");
  // The starting indexes of 3 and 0 are expected to be replaced by 14 and 4, and the port name by
  // the COM1 that ends the chosen entry.
  EXPECT_EQ(doc.m_nBaudRateIndex, 14);
  EXPECT_EQ(doc.m_nParityIndex, 4);
  EXPECT_EQ(doc.m_bAutoConfigure, 1);
  EXPECT_EQ(doc.m_bModemChosen, 1);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
}

TEST(ModemSelection, ManualConfigureStoresTheFiveIndexesAndClearsAutomaticConfiguration) {
  CZefraDoc doc = ProbedDoc(kFamilyCalvent);
  doc.m_bAutoConfigure = 1;
  doc.m_nBaudRateIndex = 13;
  doc.m_nParityIndex = 4;
  QString prompt;
  QStringList baudEntries;
  QTimer::singleShot(0, [&] {
    QWidget& d = *QApplication::activeModalWidget();
    prompt = Control<QLabel>(d, "1011")->text();
    baudEntries = Entries(Control<QComboBox>(d, "120"));
    // With m_nParityIndex at 4 this combo box is expected to show *NONE; setting it to index 0
    // below leaves m_nParityIndex at 0.
    EXPECT_EQ(Control<QComboBox>(d, "1087")->currentText(), QStringLiteral("*NONE"));
    // Index 14 is the last of the 15 baud entries, Auto, as the checks below confirm.
    Control<QComboBox>(d, "120")->setCurrentIndex(14);
    Control<QComboBox>(d, "1087")->setCurrentIndex(0);
    Control<QComboBox>(d, "1090")->setCurrentIndex(1);
    Control<QComboBox>(d, "1089")->setCurrentIndex(1);
    Click(d, "1");
  });
  ASSERT_TRUE(OnConfigureManual(nullptr, doc));
  EXPECT_EQ(prompt, QStringLiteral("Select a rack modem"));
  ASSERT_EQ(baudEntries.size(), 15);
  EXPECT_EQ(baudEntries.front(), QStringLiteral("110"));
  EXPECT_EQ(baudEntries.back(), QStringLiteral("Auto"));
  EXPECT_EQ(doc.m_nBaudRateIndex, 14);
  EXPECT_EQ(doc.m_nParityIndex, 0);
  EXPECT_EQ(doc.m_nStopBitsIndex, 1);
  EXPECT_EQ(doc.m_nDataBitsIndex, 1);
  EXPECT_EQ(doc.m_bAutoConfigure, 0);
  // The modem combo box is never touched, so the only rack entry, COM3, must be selected on its
  // own.
  EXPECT_EQ(doc.m_strSelectedModem, "Calvent modem on COM3");
  EXPECT_EQ(doc.m_strPortName, "COM3");
}

TEST(ModemSelection, CancelledConfigurationChangesNothing) {
  CZefraDoc doc = ProbedDoc(kFamilyVeloma);
  doc.m_strSelectedModem = "old";
  // Cancels the dialog, so OnConfigureManual is expected to return false and leave the document as
  // it was.
  QTimer::singleShot(0, [] { Click(*QApplication::activeModalWidget(), "2"); });
  EXPECT_FALSE(OnConfigureManual(nullptr, doc));
  EXPECT_EQ(doc.m_strSelectedModem, "old");
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
}

TEST(ModemTypes, EachButtonWritesItsFamilyAtTheClickAndCancelKeepsIt) {
  const std::pair<const char*, int> buttons[] = {
      {"1004", kFamilyTessin}, {"1005", kFamilyVeloma}, {"1009", kFamilyPcCard},
      {"1007", kFamilyCalvent}, {"1010", kFamilyPramond}};
  for (auto [id, family] : buttons) {
    CZefraDoc doc;
    // Starts from a different family than the button's, so a write of the button's family can be
    // seen.
    doc.m_nModemFamily = family == kFamilyTessin ? kFamilyVeloma : kFamilyTessin;
    CModemTypesDlg dlg(nullptr, doc.m_nModemFamily);
    bool noneChecked = false;
    int familyAtClick = -1;
    ExecDriven(dlg, [&](QDialog& d) {
      noneChecked = true;
      // The dialog must open with no radio button checked, even though the document holds a
      // family.
      for (auto* b : d.findChildren<QRadioButton*>()) noneChecked = noneChecked && !b->isChecked();
      Control<QRadioButton>(d, id)->click();
      // Read before Cancel: the test expects the family to be written at the click itself, and
      // Cancel to leave it in place.
      familyAtClick = doc.m_nModemFamily;
      Click(d, "2");
    });
    EXPECT_TRUE(noneChecked) << id;
    EXPECT_EQ(familyAtClick, family) << id;
    EXPECT_EQ(doc.m_nModemFamily, family) << id;
  }
}

// Without a family chosen neither OK nor Enter makes a settings file of some family.
TEST(ModemTypes, OkWaitsForAFamily) {
  CZefraDoc doc;
  CModemTypesDlg dlg(nullptr, doc.m_nModemFamily);
  bool okAtOpen = true, okAfterClick = false;
  const int result = ExecDriven(dlg, [&](QDialog& d) {
    okAtOpen = Control<QPushButton>(d, "1")->isEnabled();
    // OK is disabled at open, so this Enter must not close the dialog; if it did, the expectations
    // below fail.
    QTest::keyClick(&d, Qt::Key_Return);
    if (!d.isVisible()) return;
    Control<QRadioButton>(d, "1005")->click();
    okAfterClick = Control<QPushButton>(d, "1")->isEnabled();
    QTest::keyClick(&d, Qt::Key_Return);
  });
  EXPECT_FALSE(okAtOpen);
  EXPECT_TRUE(okAfterClick);
  EXPECT_EQ(result, QDialog::Accepted);  // the second Enter, with Veloma chosen
  EXPECT_EQ(doc.m_nModemFamily, kFamilyVeloma);
}

TEST(AboutBox, NoticeNamesTheBrandAfterItsFixedPrefix) {
  CAboutDlg dlg(nullptr, "Acme");
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(Control<QLineEdit>(dlg, "1015")->text(),
            QString::fromLatin1(CAboutDlg::kNoticePrefix) + QStringLiteral("Acme"));
  QStringList texts;
  // Labels with empty text, such as ones that show only a picture, are left out of the comparison.
  for (auto* label : dlg.findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  // One version to quote: the release the window names is the version of the programs and
  // the package.
  EXPECT_EQ(texts, QStringList({QStringLiteral("Zefra for Windows 95/NT Version 2.15"),
                                QStringLiteral("Firmware"), QStringLiteral("Upgrade")}))
      << texts.join('|').toStdString();
  // rfind from position 0 tests for a prefix: with release name R, the version R.1 passes and R1
  // fails.
  EXPECT_EQ(std::string(kZefraVersion).rfind(std::string(kZefraReleaseName) + ".", 0), 0u)
      << kZefraVersion;
}

}  // namespace
}  // namespace zefra::gui::test
