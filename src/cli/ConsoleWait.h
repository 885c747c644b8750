#pragma once
#include <cstdint>

namespace zefra::cli {

// The console's waits, one file per platform. The descriptors are those of InterruptSignal
// and SerialPort::WaitDescriptor (-1: none): on Linux file descriptors, on Windows the 32-bit
// values of event handles.

// Sleeps until the interrupt or the port is ready, or timeoutUs has passed.
void WaitForInterruptOrPort(int interrupt, int port, uint64_t timeoutUs);

// One byte typed on standard input, waiting on the interrupt as well: 1 with the byte, 0 at
// the end of the input (or a read error), -1 when the interrupt came first.
int ReadInputByte(int interrupt, char& c);

}  // namespace zefra::cli
