// What the Configuration commands ask with and store on OK, shared by both window programs.
#include <gtest/gtest.h>

#include "discovery/ModemConfiguration.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace {

TEST(ModemConfiguration, PromptNamesTheProductAndTheRack) {
  struct Case {
    int family;
    const char* product;
    const char* prompt;
  };
  const Case cases[] = {
      {kFamilyVeloma, "", "Select a modem"},
      {kFamilyTessin, "Tessin 14k", "Select Tessin 14k modem"},
      {kFamilyCalvent, "", "Select a rack modem"},
      {kFamilyCalvent, "Calvent 24", "Select Calvent 24 rack modem"},
  };
  for (const Case& c : cases) {
    CZefraDoc doc;
    doc.m_nModemFamily = c.family;
    doc.m_strProductName = c.product;
    EXPECT_EQ(ConfigurePrompt(doc), c.prompt) << c.family << " " << c.product;
  }
}

// A document whose stored settings differ from both what Auto stores and the defaults.
CZefraDoc ConfiguredDoc() {
  CZefraDoc doc;
  doc.m_nBaudRateIndex = 3;
  doc.m_nDataBitsIndex = 1;
  doc.m_nParityIndex = 1;
  doc.m_nStopBitsIndex = 1;
  doc.m_bAutoConfigure = 0;
  doc.m_bSettingsChanged = 0;
  doc.m_bModemChosen = 0;
  doc.m_strPortName = "COM9";
  return doc;
}

TEST(ModemConfiguration, AutoStoresTheBaudSearchWithTheLabelAndItsPort) {
  CZefraDoc doc = ConfiguredDoc();
  TakeAutoConfiguration(doc, "Korvo Veloma on COM12");
  EXPECT_EQ(doc.m_nBaudRateIndex, 14);
  EXPECT_EQ(doc.m_nDataBitsIndex, 0);
  EXPECT_EQ(doc.m_nFlowControlIndex, 0);
  EXPECT_EQ(doc.m_nParityIndex, 4);
  EXPECT_EQ(doc.m_nStopBitsIndex, 0);
  EXPECT_EQ(doc.m_strSelectedModem, "Korvo Veloma on COM12");
  EXPECT_EQ(doc.m_strPortName, "COM12");
  EXPECT_EQ(doc.m_bAutoConfigure, 1);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
  EXPECT_EQ(doc.m_bModemChosen, 1);
}

TEST(ModemConfiguration, ManualStoresTheFiveChoicesAndLeavesTheSearchOff) {
  CZefraDoc doc = ConfiguredDoc();
  doc.m_bAutoConfigure = 1;
  LineSettingIndexes chosen;
  chosen.baudRate = 14;  // "Auto" chosen by hand still clears automatic configuration
  chosen.dataBits = 1;
  chosen.flowControl = 0;
  chosen.parity = 2;
  chosen.stopBits = 1;
  // A telephony line label without a port name.
  TakeManualConfiguration(doc, "Standard 56000 bps Modem", chosen);
  EXPECT_EQ(doc.m_nBaudRateIndex, 14);
  EXPECT_EQ(doc.m_nDataBitsIndex, 1);
  EXPECT_EQ(doc.m_nParityIndex, 2);
  EXPECT_EQ(doc.m_nStopBitsIndex, 1);
  EXPECT_EQ(doc.m_strSelectedModem, "Standard 56000 bps Modem");
  EXPECT_EQ(doc.m_strPortName, "");
  EXPECT_EQ(doc.m_bAutoConfigure, 0);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
  EXPECT_EQ(doc.m_bModemChosen, 1);
  // What the dialog starts from is what was stored.
  const LineSettingIndexes stored = StoredLineSettings(doc);
  EXPECT_EQ(stored.baudRate, 14);
  EXPECT_EQ(stored.parity, 2);
  EXPECT_EQ(stored.stopBits, 1);
  EXPECT_EQ(stored.dataBits, 1);
}

}  // namespace
}  // namespace zefra::test
