#pragma once
#include <string>

namespace zefra {

class CZefraDoc;

// The five line settings of the Manual Configure dialog, as indexes into its lists.
struct LineSettingIndexes {
  int baudRate = 0;
  int dataBits = 0;
  int flowControl = 0;
  int parity = 0;
  int stopBits = 0;
};

// What Auto Configure stores: the baud search ("Auto") with eight bits, no parity, one stop.
LineSettingIndexes AutoLineSettings();
LineSettingIndexes StoredLineSettings(const CZefraDoc& doc);

// The entries of the Manual Configure lists, in index order; a star marks the usual choice.
extern const char* const kBaudRateEntries[15];
extern const char* const kFlowControlEntries[1];
extern const char* const kDataBitsEntries[2];
extern const char* const kParityEntries[5];
extern const char* const kStopBitsEntries[2];

// The prompt of the Configuration commands: "Select a modem" / "Select <product> modem", and
// the rack wording for the Calvent family.
std::string ConfigurePrompt(const CZefraDoc& doc);

// What OK of Auto Configure stores: the label with its port name, the automatic line settings.
void TakeAutoConfiguration(CZefraDoc& doc, const std::string& label);
// What OK of Manual Configure stores: the label with its port name and the chosen settings;
// the baud search stays off until the port set-up turns it on.
void TakeManualConfiguration(CZefraDoc& doc, const std::string& label,
                             const LineSettingIndexes& settings);

}  // namespace zefra
