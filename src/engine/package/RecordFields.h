#pragma once
#include <array>
#include <string>
#include <string_view>

#include "package/SettingsRecord.h"

namespace zefra {

// One field of the settings record as a settings file stores it. Exactly one of the two
// member pointers is set.
struct RecordField {
  const char* name;  // the member name, e.g. "m_nBaudRateIndex"
  int version;       // the first settings-file version that stores it
  int SettingsRecord::*number;
  std::string SettingsRecord::*text;

  bool IsNumber() const { return number != nullptr; }
};

constexpr int kRecordFieldCount = 26;

// The 26 fields in file order (behind the version tag).
const std::array<RecordField, kRecordFieldCount>& RecordFields();

// The field of that member name, or nullptr.
const RecordField* FindRecordField(std::string_view name);

}  // namespace zefra
