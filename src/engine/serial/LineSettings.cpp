/*
 * Holds the table of baud-rate rows and the texts of the line-setting lists. It builds the port
 * configuration from setting indexes, or the fixed one used for probing, and the matching
 * time-outs. Both builders end with the same fixed members.
 */
#include "serial/LineSettings.h"

namespace zefra {

namespace {

// The row order is the baud index (index 9 is the 19,200 row). The per-byte write time grows at
// the slow rates, 91 ms at 110 baud, and the Auto row uses 19200.
const BaudEntry kBaudTable[kBaudIndexCount] = {
    {"110", 110, 91},         {"300", 300, 34},          {"600", 600, 17},
    {"1200", 1200, 9},        {"2400", 2400, 5},         {"4800", 4800, 3},
    {"7200", 7200, 2},        {"9600", 9600, 2},         {"14,400", 14400, 1},
    {"*19,200", 19200, 1},    {"28,800", 28800, 1},      {"38,400", 38400, 1},
    {"57,600", 57600, 1},     {"*115,200", 115200, 1},   {"Auto", 19200, 1},
    {nullptr, 65409, 1},
};

// Members shared by every configuration built here, so settings-based and probe configurations
// differ only in what their builders set.
void SetFixedMembers(LineConfig& dcb) {
  dcb.DCBlength = 28;
  dcb.fBinary = 1;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 1;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  dcb.fAbortOnError = 0;
  dcb.XonLim = 10;
  dcb.XoffLim = 10;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.ErrorChar = 0;
  dcb.EofChar = 0;
  dcb.EvtChar = 0;
}

}  // namespace

const char* const kParityTexts[5] = {"EVEN", "ODD", "MARK", "SPACE", "NONE"};
const char* const kDataBitsTexts[2] = {"Eight", "Seven"};
const char* const kStopBitsTexts[2] = {"One", "Two"};
const char* const kFlowControlTexts[1] = {"HARDWARE"};

// Negative and too-large indexes both give nullptr, never a row outside the table.
const BaudEntry* FindBaudEntry(int index) {
  if (index < 0 || index >= kBaudIndexCount) return nullptr;
  return &kBaudTable[index];
}

const char* BuildLineConfig(int parityIndex, int dataBitsIndex, int stopBitsIndex,
                            int flowControlIndex, LineConfig& dcb) {
  // The start from all zero leaves BaudRate and every flag not set below at 0.
  dcb = LineConfig{};
  static const uint8_t kParity[4] = {LineConfig::EvenParity, LineConfig::OddParity,
                                     LineConfig::MarkParity, LineConfig::SpaceParity};
  // Indexes 0 to 3 turn parity checking on with the matching mode; 4 turns it off.
  if (parityIndex >= 0 && parityIndex < 4) {
    dcb.Parity = kParity[parityIndex];
    dcb.fParity = 1;
  } else if (parityIndex == 4) {
    dcb.Parity = LineConfig::NoParity;
    dcb.fParity = 0;
  } else {
    return "Unable to set parity";
  }
  if (dataBitsIndex == 0) dcb.ByteSize = 8;
  else if (dataBitsIndex == 1) dcb.ByteSize = 7;
  else return "Unable to set data bits";
  if (stopBitsIndex == 0) dcb.StopBits = LineConfig::OneStopBit;
  else if (stopBitsIndex == 1) dcb.StopBits = LineConfig::TwoStopBits;
  else return "Unable to set stop bits";
  // Index 0 is CTS output flow, 1 is XON/XOFF both ways, 2 is no flow control, and 3 is DSR output
  // flow with XON/XOFF on output.
  switch (flowControlIndex) {
    case 0:
      dcb.fOutxCtsFlow = 1;
      break;
    case 1:
      dcb.fOutX = 1;
      dcb.fInX = 1;
      break;
    case 2:
      break;
    case 3:
      dcb.fOutxDsrFlow = 1;
      dcb.fOutX = 1;
      break;
    default:
      return "Unable to set flow control";
  }
  // DTR and RTS are raised whichever flow control was chosen.
  dcb.fDtrControl = LineConfig::DtrControlEnable;
  dcb.fRtsControl = LineConfig::RtsControlEnable;
  SetFixedMembers(dcb);
  return nullptr;
}

// Only these two members are set here; the rest are as CommTimeouts builds them.
CommTimeouts LinkTimeouts(uint32_t writeMultiplier) {
  CommTimeouts t;
  t.ReadIntervalTimeout = kMaxDword;
  t.WriteTotalTimeoutMultiplier = writeMultiplier;
  return t;
}

LineConfig ProbeLineConfig() {
  LineConfig dcb;
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = LineConfig::NoParity;
  dcb.fParity = 1;
  dcb.StopBits = LineConfig::OneStopBit;
  dcb.fOutxCtsFlow = 1;
  dcb.fDtrControl = LineConfig::DtrControlEnable;
  dcb.fRtsControl = LineConfig::RtsControlEnable;
  SetFixedMembers(dcb);
  return dcb;
}

// Two ms a byte, the same write budget DialogueRunner uses for probing.
CommTimeouts ProbeTimeouts() { return LinkTimeouts(2); }

}  // namespace zefra
