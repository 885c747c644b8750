#pragma once
#include <cstdint>

#include "core/LineConfig.h"
#include "serial/SerialPort.h"

namespace zefra {

// One row of the baud-rate list: the text the dialog shows, the rate, and the per-byte write
// time-out in milliseconds.
struct BaudEntry {
  const char* text;  // nullptr for the row the list does not show
  uint32_t rate;
  uint32_t writeMultiplier;
};

constexpr int kBaudIndex19200 = 9;
constexpr int kBaudIndex38400 = 11;
constexpr int kBaudIndex115200 = 13;
constexpr int kBaudIndexAuto = 14;
constexpr int kBaudIndexCount = 16;  // 0..15; index 15 (65409) is reached only through files

// The row of a baud index, or nullptr when the index is out of the table.
const BaudEntry* FindBaudEntry(int index);

// Texts of the other line-setting lists, indexed like the settings.
extern const char* const kParityTexts[5];    // "EVEN" "ODD" "MARK" "SPACE" "NONE"
extern const char* const kDataBitsTexts[2];  // "Eight" "Seven"
extern const char* const kStopBitsTexts[2];  // "One" "Two"
extern const char* const kFlowControlTexts[1];  // "HARDWARE"

// Fills dcb (from all zero) from the parity, data-bits, stop-bits and flow-control indexes and
// the fixed members; BaudRate stays 0. Returns nullptr, or the message of the first bad index
// in the order parity, data bits, stop bits, flow control.
const char* BuildLineConfig(int parityIndex, int dataBitsIndex, int stopBitsIndex,
                            int flowControlIndex, LineConfig& dcb);

// Reads return at once with what has arrived; writes get writeMultiplier ms per byte.
CommTimeouts LinkTimeouts(uint32_t writeMultiplier);

// The configuration every probed port gets, whatever the settings say.
LineConfig ProbeLineConfig();
CommTimeouts ProbeTimeouts();

}  // namespace zefra
