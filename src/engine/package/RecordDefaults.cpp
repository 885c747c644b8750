/*
 * Sets the record values a document starts from. ApplyNewDefaults fills a whole new record for a
 * chosen family. ApplyReadDefaults runs before a settings file's fields are read, so a file that
 * stores a field overwrites its default, and an older file leaves these values in the fields it
 * lacks.
 */
#include "package/RecordDefaults.h"

#include "package/ZefraDoc.h"

namespace zefra {

const char* const kSupportPhone = "800-555-0142";
const char* const kDefaultUserAtCommand = "AT%8QEX3958QEX3958";
const char* const kDefaultBrandName = "Korvo";

const std::string kTessinUpgradeText =
    "This update will increase the TESSIN's Maximum carrier speed from 28,800 bps "
    "to 33,600 bps. How much faster your connections become depends on the condition of "
    "your telephone line: on a clean line the carrier speed can rise by up to 16.6%, while a "
    "noisy or long line may gain less or nothing at all. Please note that a 33.6 Kbps "
    "connection will not be reached every time you connect, even after a successful upgrade, "
    "because the speed is negotiated anew with the remote modem on every call.\n\n"
    "A Windows 95 INF file comes with this update, together with a README file that "
    "tells you how to install it. When the upgrade has finished, install the new INF file as "
    "the README file describes, so that Windows 95 knows the new capabilities of your modem. "
    "Keep both files with this program in case you ever need to install your modem again.\n\n";

// Family codes without a case give an empty name, which ApplyNewDefaults stores as the product
// name.
std::string FamilyProductName(int family) {
  switch (family) {
    case kFamilyTessin: return "Tessin";
    case kFamilyVeloma: return "Veloma";
    case kFamilyCalvent: return "Calvent";
    case kFamilyPcCard: return "PC Card";
    case kFamilyPramond: return "X2 56K";
    default: return "";
  }
}

namespace {

// Shared by both defaults. The upgrade message is left out because the read defaults fill it with
// text instead of clearing it.
void ClearTexts(SettingsRecord& r) {
  r.m_strBitPumpMessage.clear();
  r.m_strFirmwareRevision.clear();
  r.m_strResponse1.clear();
  r.m_strResponse2.clear();
  r.m_strResponse3.clear();
  r.m_strResponseTest.clear();
  r.m_strUserInfoMessage.clear();
  r.m_strWarningMessage.clear();
}

}  // namespace

void ApplyNewDefaults(CZefraDoc& doc, int family) {
  // The document is changed through its SettingsRecord part for the stored fields.
  // m_bAutoConfigure at the end is set on the document itself and is not among the fields a
  // settings file stores.
  SettingsRecord& r = doc;
  r.m_nModemFamily = family;
  r.m_nBaudRateIndex = 14;  // Auto
  r.m_nDataBitsIndex = 0;   // Eight
  r.m_nFlowControlIndex = 0;
  r.m_nParityIndex = 4;     // NONE
  r.m_nStopBitsIndex = 0;   // One
  r.m_strLoadModuleFile = "NOFILE";
  r.m_strFirmwareFile = "NOFILE";
  // Only this one family gets the default user AT command; every other family starts with an empty
  // one.
  r.m_strUserAtCommand = family == kFamilyTessin ? kDefaultUserAtCommand : "";
  ClearTexts(r);
  r.m_strUpgradeMessage.clear();
  r.m_strBrandName = kDefaultBrandName;
  r.m_strProductName = FamilyProductName(family);
  r.m_strSupportPhone = kSupportPhone;
  r.m_bUpgradeAllRackModems = 0;
  r.m_strAtCommand1.clear();
  r.m_strAtCommand2.clear();
  r.m_strAtCommand3.clear();
  doc.m_bAutoConfigure = 1;
}

void ApplyReadDefaults(SettingsRecord& r) {
  r.m_strUserAtCommand = kDefaultUserAtCommand;
  ClearTexts(r);
  r.m_strUpgradeMessage = kTessinUpgradeText;
  r.m_strBrandName = kDefaultBrandName;
  r.m_strProductName = "Tessin";
  r.m_strSupportPhone = kSupportPhone;
  r.m_bUpgradeAllRackModems = 0;
  r.m_strAtCommand1 = "ati7";
  r.m_strAtCommand2 = "ati3";
  r.m_strAtCommand3 = "ati9";
}

}  // namespace zefra
