#pragma once
#include <memory>

namespace zefra {

class SerialPort;
// An open serial port. Empty means no port (the invalid handle).
using PortHandle = std::shared_ptr<SerialPort>;

}  // namespace zefra
