/*
 * Holds the options dialog's fields as a table of a number, a label, an OptionsTexts member, a
 * length limit and a flag. It checks texts against those limits and picks the file entry to
 * preselect for a stored name.
 */
#include "core/BuilderDialogs.h"

#include <cctype>

namespace zefra {

const OptionsField kOptionsFields[15] = {
    {1018, "Product Brand Name: ", &OptionsTexts::m_strBrandName, 80, false},
    {1019, "Product Name: ", &OptionsTexts::m_strProductName, 80, false},
    {1020, "Customer Support Phone#", &OptionsTexts::m_strSupportPhone, 30, false},
    {1014, "Firmware Revision:", &OptionsTexts::m_strFirmwareRevision, 15, false},
    {1012, "General Upgrade Message:", &OptionsTexts::m_strUpgradeMessage, 0, true},
    {1016, "Warning Message:", &OptionsTexts::m_strWarningMessage, 0, true},
    {1017, "Bit Pump Exception Message:", &OptionsTexts::m_strBitPumpMessage, 0, true},
    {1023, "", &OptionsTexts::m_strAtCommand1, 0, false},
    {1015, "", &OptionsTexts::m_strResponse1, 0, true},
    {1024, "", &OptionsTexts::m_strAtCommand2, 0, false},
    {1022, "", &OptionsTexts::m_strResponse2, 0, true},
    {1025, "", &OptionsTexts::m_strAtCommand3, 0, false},
    {1013, "", &OptionsTexts::m_strResponse3, 0, true},
    {1026, "Response Str Test", &OptionsTexts::m_strResponseTest, 0, true},
    {1027, "User Info Str Message", &OptionsTexts::m_strUserInfoMessage, 0, true},
};

const OptionsField* OptionsFieldOverLimit(const OptionsTexts& texts) {
  for (const OptionsField& field : kOptionsFields) {
    // A limit of 0 means none. The first field in table order that is too long is returned,
    // compared in bytes: a 31-byte support phone fails against 30.
    if (field.limit > 0 && (texts.*field.member).size() > static_cast<size_t>(field.limit))
      return &field;
  }
  return nullptr;
}

std::string OptionsLimitMessage(int limit) {
  return "Please enter no more than " + std::to_string(limit) + " characters.";
}

int PreselectedFileEntry(const std::vector<std::string>& entries, const std::string& stored) {
  if (stored.empty()) return -1;
  auto lower = [](unsigned char c) { return std::tolower(c); };
  // Returns the first entry that begins with the stored text, compared without case, so stored
  // "fw2" matches "FW210.BIN". An empty stored name or no match gives -1.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (entry.size() < stored.size()) continue;
    bool begins = true;
    for (size_t k = 0; k < stored.size() && begins; ++k)
      begins = lower(static_cast<unsigned char>(entry[k])) ==
               lower(static_cast<unsigned char>(stored[k]));
    if (begins) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zefra
