#pragma once
#include <functional>
#include <string>
#include <vector>

#include "package/ZefraDoc.h"
#include "serial/LineComPortOpener.h"

namespace zefra::test {

// The telephony step of the set-up, scripted: returns `result` and, on success, stores
// `portName` in the document (or, when `handle` is given, lends that open port).
class FakeLineComPortOpener : public LineComPortOpener {
 public:
  explicit FakeLineComPortOpener(CZefraDoc& doc) : doc_(doc) {}

  int result = 1;
  std::string portName = "COM1";
  PortHandle handle;        // lend an open port instead of naming one
  std::vector<int> calls;   // indexes asked for

  int OpenLineComPort(int index) override {
    calls.push_back(index);
    if (result != 1) return result;
    if (handle) {
      doc_.m_hPort = handle;
      doc_.m_bPortOpen = 1;
      doc_.m_bLineOpen = 1;
    } else {
      doc_.m_strPortName = portName;
    }
    return 1;
  }

 private:
  CZefraDoc& doc_;
};

}  // namespace zefra::test
