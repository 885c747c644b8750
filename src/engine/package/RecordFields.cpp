/*
 * Describes each stored field of the settings record by name, first file version and member
 * pointer. Reading and writing walk this table in order, so its order is the file layout, and a
 * reordered or inserted entry makes existing files read into the wrong members.
 */
#include "package/RecordFields.h"

namespace zefra {
namespace {

using R = SettingsRecord;

// Num and Str each leave the other pointer null, which is what IsNumber tests.
constexpr RecordField Num(const char* name, int version, int R::*member) {
  return {name, version, member, nullptr};
}
constexpr RecordField Str(const char* name, int version, std::string R::*member) {
  return {name, version, nullptr, member};
}

// Versions never fall down the table, so a file of version v stores a prefix: version 3 stores the
// first 10 entries (eight of version 1, one each of 2 and 3). The response and AT-command entries
// are in stored order, not numeric order.
const std::array<RecordField, kRecordFieldCount> kFields = {{
    Num("m_nBaudRateIndex", 1, &R::m_nBaudRateIndex),
    Num("m_nDataBitsIndex", 1, &R::m_nDataBitsIndex),
    Num("m_nFlowControlIndex", 1, &R::m_nFlowControlIndex),
    Num("m_nParityIndex", 1, &R::m_nParityIndex),
    Num("m_nStopBitsIndex", 1, &R::m_nStopBitsIndex),
    Str("m_strSelectedModem", 1, &R::m_strSelectedModem),
    Str("m_strLoadModuleFile", 1, &R::m_strLoadModuleFile),
    Str("m_strFirmwareFile", 1, &R::m_strFirmwareFile),
    Str("m_strUserAtCommand", 2, &R::m_strUserAtCommand),
    Num("m_nModemFamily", 3, &R::m_nModemFamily),
    Str("m_strBitPumpMessage", 4, &R::m_strBitPumpMessage),
    Str("m_strFirmwareRevision", 4, &R::m_strFirmwareRevision),
    Str("m_strResponse1", 4, &R::m_strResponse1),
    Str("m_strResponseTest", 4, &R::m_strResponseTest),
    Str("m_strUserInfoMessage", 4, &R::m_strUserInfoMessage),
    Str("m_strResponse3", 4, &R::m_strResponse3),
    Str("m_strUpgradeMessage", 4, &R::m_strUpgradeMessage),
    Str("m_strWarningMessage", 4, &R::m_strWarningMessage),
    Str("m_strBrandName", 4, &R::m_strBrandName),
    Str("m_strProductName", 4, &R::m_strProductName),
    Str("m_strSupportPhone", 4, &R::m_strSupportPhone),
    Num("m_bUpgradeAllRackModems", 5, &R::m_bUpgradeAllRackModems),
    Str("m_strResponse2", 6, &R::m_strResponse2),
    Str("m_strAtCommand2", 7, &R::m_strAtCommand2),
    Str("m_strAtCommand1", 7, &R::m_strAtCommand1),
    Str("m_strAtCommand3", 7, &R::m_strAtCommand3),
}};

}  // namespace

const std::array<RecordField, kRecordFieldCount>& RecordFields() { return kFields; }

const RecordField* FindRecordField(std::string_view name) {
  for (const auto& f : kFields) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace zefra
