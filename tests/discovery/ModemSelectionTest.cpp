// The modem choice of the upgrade run: which modems are offered, which one is preselected,
// and what the choice leaves in the document.
#include <gtest/gtest.h>

#include "discovery/ModemSelection.h"
#include "fakes/ScriptedFrontEnd.h"

namespace zefra::test {
namespace {

struct ModemSelectionTest : ::testing::Test {
  FakeClock clock;
  CZefraDoc doc;
  ScriptedFrontEnd ui{doc, clock};

  // Probing found a Veloma modem on COM2 that was identified, an unknown one on COM4 and an
  // identified one on COM7.
  ModemSelectionTest() {
    SetList({{"Korvo Veloma on COM2", 1}, {"Unknown Modem on COM4", 0},
             {"Korvo Veloma on COM7", 1}});
    doc.m_strSelectCaption = "Select Veloma modem";
    doc.m_strSelectPrompt = "Select Veloma modem";
  }
  void SetList(const std::vector<std::pair<std::string, int>>& entries) {
    doc.m_nPortCount = static_cast<int>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      doc.m_astrLineNames[i] = entries[i].first;
      doc.m_abRackPort[i] = entries[i].second;
    }
  }
};

TEST_F(ModemSelectionTest, OffersEveryModemFoundButOnlyIdentifiedOnesForTheRack) {
  struct Case {
    int family;
    std::vector<int> offered;
  };
  const Case cases[] = {
      {kFamilyTessin, {0, 1, 2}},  {kFamilyVeloma, {0, 1, 2}}, {kFamilyPcCard, {0, 1, 2}},
      {kFamilyPramond, {0, 1, 2}}, {kFamilyCalvent, {0, 2}},
  };
  for (const Case& c : cases) {
    doc.m_nModemFamily = c.family;
    EXPECT_EQ(OfferedModemIndexes(doc), c.offered) << "family " << c.family;
  }
}

TEST_F(ModemSelectionTest, AnIdentifiedVelomaCanBeChosen) {
  // Identification rows set, no telephony lines: every modem the probe labels as the
  // product is marked, and it must still be offered.
  SetList({{"Korvo Veloma on COM3", 1}});
  doc.m_nModemFamily = kFamilyVeloma;
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(ui.modemChoices, std::vector<std::string>{"Korvo Veloma on COM3"});
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM3");
  EXPECT_EQ(doc.m_strPortName, "COM3");
}

TEST_F(ModemSelectionTest, ShowsTheRunsCaptionAndPromptAndStoresTheChoice) {
  doc.m_nModemFamily = kFamilyVeloma;
  ui.chooseModemIndex = 1;
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(ui.chooseCaption, "Select Veloma modem");
  EXPECT_EQ(ui.choosePrompt, "Select Veloma modem");
  EXPECT_EQ(doc.m_strSelectedModem, "Unknown Modem on COM4");
  EXPECT_EQ(doc.m_nSelectedModemIndex, 1);
  EXPECT_EQ(doc.m_strPortName, "COM4");
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
}

TEST_F(ModemSelectionTest, TheRackChoiceIndexesTheWholeListAndLeavesTheSettingsAlone) {
  doc.m_nModemFamily = kFamilyCalvent;
  ui.chooseModemIndex = 1;  // the second offered entry is list entry 2
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM7");
  EXPECT_EQ(doc.m_nSelectedModemIndex, 2);
  EXPECT_EQ(doc.m_strPortName, "COM7");
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
}

TEST_F(ModemSelectionTest, CancelChangesNothing) {
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_strSelectedModem = "Korvo Veloma on COM7";
  doc.m_strPortName = "COM7";
  doc.m_nSelectedModemIndex = 2;
  ui.chooseModemCancels = true;
  ui.chooseModemIndex = 0;
  EXPECT_EQ(SelectModemForUpgrade(doc, ui), 0);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM7");
  EXPECT_EQ(doc.m_strPortName, "COM7");
  EXPECT_EQ(doc.m_nSelectedModemIndex, 2);
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
}

TEST_F(ModemSelectionTest, PreselectsTheFirstLabelBeginningWithTheStoredOne) {
  const std::vector<std::string> labels = {"Korvo Veloma on COM2", "Unknown Modem on COM4",
                                           "Korvo Veloma on COM12", "Korvo Veloma on COM1"};
  struct Case {
    std::string stored;
    int expected;
  };
  const Case cases[] = {
      {"Korvo Veloma on COM1", 2},   // prefix of COM12, which comes before COM1
      {"unknown modem", 1},          // letter case does not matter
      {"", 0},                       // everything begins with nothing
      {"Korvo Tessin on COM2", -1},  // none
      {"Korvo Veloma on COM2 and more", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PreselectedModem(labels, c.stored), c.expected) << c.stored;
}

// A choice stored for modems that are not here (another computer's COM1, the previous
// document's modem) gives way to the modem identified as the product, never to an unknown one.
TEST_F(ModemSelectionTest, AChoiceThatNamesNoModemHerePreselectsTheIdentifiedOne) {
  struct Case {
    std::vector<std::pair<std::string, int>> list;
    std::string stored;
    int expected;
  };
  const Case cases[] = {
      {{{"Unknown Modem on COM1", 0}, {"Korvo Veloma on COM5", 1}}, "Korvo Veloma on COM1", 1},
      {{{"Unknown Modem on COM1", 0}, {"Korvo Veloma on COM5", 1}}, "", 1},
      {{{"Unknown Modem on COM1", 0}, {"Korvo Veloma on COM5", 1}}, "unknown", 0},
      {{{"Unknown Modem on COM1", 0}}, "", 0},
      {{{"Unknown Modem on COM1", 0}}, "Korvo Veloma on COM1", -1},  // the person picks
      {{}, "", -1},
  };
  for (const Case& c : cases) {
    SetList(c.list);
    doc.m_nModemFamily = kFamilyVeloma;
    EXPECT_EQ(PreselectedModemChoice(doc, OfferedModemIndexes(doc), c.stored), c.expected)
        << c.stored << " of " << c.list.size();
  }
}

TEST_F(ModemSelectionTest, NothingPreselectedLeavesOnlyCancelUnlessThePersonPicks) {
  SetList({{"Unknown Modem on COM4", 0}});
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_strSelectedModem = "Korvo Veloma on COM1";
  EXPECT_EQ(SelectModemForUpgrade(doc, ui), 0);
  EXPECT_EQ(ui.choosePreselected, -1);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM1");
  ui.chooseModemIndex = 0;
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(doc.m_strPortName, "COM4");
}

TEST_F(ModemSelectionTest, ThePreselectedLabelIsWhatOkKeeps) {
  doc.m_nModemFamily = kFamilyVeloma;
  doc.m_strSelectedModem = "korvo veloma on com7";
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM7");

  // A stored label of no modem here: OK keeps the identified modem, never an empty label
  // (which became "Port Error: Selected comport not present").
  doc.m_strSelectedModem = "Korvo Tessin";
  ASSERT_EQ(SelectModemForUpgrade(doc, ui), 1);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM2");
  EXPECT_EQ(doc.m_strPortName, "COM2");
  EXPECT_EQ(doc.m_nSelectedModemIndex, 0);
}

TEST_F(ModemSelectionTest, TwoEqualLabelsGiveTheIndexOfTheLaterOne) {
  SetList({{"Line Unnamed", 0}, {"Korvo Systems Veloma USB", 0}, {"Line Unnamed", 0},
           {"Other", 0}});
  EXPECT_EQ(LastIndexOfLabel(doc, "Line Unnamed"), 2);
  EXPECT_EQ(LastIndexOfLabel(doc, "Korvo Systems Veloma USB"), 1);
  EXPECT_EQ(LastIndexOfLabel(doc, "Not listed"), 0);
  // Entries past the count are not looked at.
  doc.m_nPortCount = 2;
  EXPECT_EQ(LastIndexOfLabel(doc, "Line Unnamed"), 0);
}

TEST_F(ModemSelectionTest, ThePortNameRunsFromTheFirstComToTheEnd) {
  struct Case {
    std::string label, port;
  };
  const Case cases[] = {
      {"Korvo Veloma on COM3", "COM3"},
      {"Unknown Modem on COM12", "COM12"},
      {"Korvo Systems Veloma USB 56K", ""},               // a telephony line label
      {"COMPAQ Modem on COM2", "COMPAQ Modem on COM2"},  // a word that begins with COM
      {"Korvo Veloma on com3", ""},                      // exact case only
      {"", ""},
      {std::string(300, 'x') + " on COM5", "COM5"},      // no length limit
  };
  for (const Case& c : cases) EXPECT_EQ(CutPortName(c.label), c.port) << c.label;
}

}  // namespace
}  // namespace zefra::test
