#pragma once

// The serial ports of the system the program was built for.
#ifdef _WIN32
#include "serial/Win32SerialPortFactory.h"
namespace zefra {
using SystemSerialPortFactory = Win32SerialPortFactory;
}
#else
#include "serial/PosixSerialPortFactory.h"
namespace zefra {
using SystemSerialPortFactory = PosixSerialPortFactory;
}
#endif
