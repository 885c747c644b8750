#pragma once

namespace zefra {

// How the port set-up reaches a port through a telephony line (port open mode 4). The line
// discovery implements it; the link only needs this one call.
class LineComPortOpener {
 public:
  virtual ~LineComPortOpener() = default;
  // 1 when the line gave its port (its name in m_strPortName, or an open port in m_hPort),
  // 0 otherwise.
  virtual int OpenLineComPort(int index) = 0;
};

}  // namespace zefra
