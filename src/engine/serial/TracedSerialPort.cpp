/*
 * Wraps a port so that each call goes to the wrapped port first and its outcome is then written to
 * the shared trace. Line settings, purges, closes and line errors become event lines, and sent and
 * received bytes become '>' and '<' lines. Writes and reads also check whether the device has
 * gone, and note it only once per port. TraceOpen is where the wrapping happens: it notes the open
 * or its failure and wraps a port that opened, and with no trace it returns the result unchanged.
 */
#include "serial/TracedSerialPort.h"

namespace zefra {

TracedSerialPort::TracedSerialPort(PortHandle inner, std::shared_ptr<SerialTrace> trace)
    : inner_(std::move(inner)), trace_(std::move(trace)) {}

bool TracedSerialPort::SetCommState(const LineConfig& dcb) {
  const bool ok = inner_->SetCommState(dcb);
  trace_->Note(Name(), "line " + DescribeLineConfig(dcb) + (ok ? "" : ": refused"));
  return ok;
}

uint32_t TracedSerialPort::WriteFile(const char* data, uint32_t cb) {
  const uint32_t n = inner_->WriteFile(data, cb);
  // A short write traces only the n bytes taken and appends how many of cb were asked for, so a
  // write that took nothing still gets a line ("0 of 5 bytes taken"). A request of zero bytes
  // traces nothing.
  if (n < cb)
    trace_->Bytes(Name(), '>', data, n,
                  " (" + std::to_string(n) + " of " + std::to_string(cb) + " bytes taken)");
  else if (n > 0)
    trace_->Bytes(Name(), '>', data, n);
  NoteIfLost();
  return n;
}

uint32_t TracedSerialPort::ReadFile(char* buf, uint32_t cb) {
  const uint32_t n = inner_->ReadFile(buf, cb);
  if (n > 0) trace_->Bytes(Name(), '<', buf, n);
  NoteIfLost();
  return n;
}

uint32_t TracedSerialPort::ClearCommError() {
  const uint32_t mask = inner_->ClearCommError();
  // Only these five bits are traced as line errors, and any other bit (TxFull, for one) is
  // returned without a line. Overrun and RxOver share the one word "overrun".
  if (mask & (CommError::RxOver | CommError::Overrun | CommError::RxParity | CommError::Frame |
              CommError::Break)) {
    std::string what = "line errors:";
    if (mask & CommError::Frame) what += " framing";
    if (mask & CommError::RxParity) what += " parity";
    if (mask & (CommError::Overrun | CommError::RxOver)) what += " overrun";
    if (mask & CommError::Break) what += " break";
    trace_->Note(Name(), what);
  }
  return mask;
}

bool TracedSerialPort::PurgeOutput() {
  const bool ok = inner_->PurgeOutput();
  trace_->Note(Name(), ok ? "output queue discarded" : "output queue discard failed");
  return ok;
}

bool TracedSerialPort::CloseHandle() {
  const bool ok = inner_->CloseHandle();
  trace_->Note(Name(), ok ? "close" : "close failed");
  return ok;
}

void TracedSerialPort::NoteIfLost() {
  // lostNoted_ keeps the notice to a single line however many reads and writes follow the loss.
  if (lostNoted_ || !inner_->IsLost()) return;
  lostNoted_ = true;
  trace_->Note(Name(), "device gone (hang-up or unplugged)");
}

OpenResult TraceOpen(OpenResult opened, const std::string& name, const std::string& device,
                     const std::shared_ptr<SerialTrace>& trace) {
  if (!trace) return opened;
  if (opened.port) {
    trace->Note(name, "open " + device);
    opened.port = std::make_shared<TracedSerialPort>(opened.port, trace);
  } else {
    trace->Note(name, "open failed: " + opened.detail);
  }
  return opened;
}

}  // namespace zefra
