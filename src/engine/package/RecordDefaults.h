#pragma once
#include <string>

#include "package/SettingsRecord.h"

namespace zefra {

class CZefraDoc;

// The maker's customer support number, given to the user in the failure report.
extern const char* const kSupportPhone;          // "800-555-0142"
extern const char* const kDefaultUserAtCommand;  // "AT%8QEX3958QEX3958"
extern const char* const kDefaultBrandName;      // "Korvo"
extern const std::string kTessinUpgradeText;     // 833 characters, two paragraphs

// The product name New gives a family ("Tessin", "Veloma", "Calvent", "PC Card",
// "X2 56K"); empty for a code outside 0..4.
std::string FamilyProductName(int family);

// New, after the family was chosen: family, serial indices, "NOFILE" names, the family's user
// AT command and product name, brand, support number, emptied texts, rack box off, and
// automatic configuration. The selected modem keeps its value.
void ApplyNewDefaults(CZefraDoc& doc, int family);

// Before every read of a record: the values a file of an older version leaves in the fields
// it does not store. The serial indices, the three names of version 1 and the family keep
// their values.
void ApplyReadDefaults(SettingsRecord& record);

}  // namespace zefra
