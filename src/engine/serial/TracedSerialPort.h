#pragma once
#include <memory>

#include "core/PortHandle.h"
#include "serial/SerialPort.h"
#include "serial/SerialPortFactory.h"
#include "serial/SerialTrace.h"

namespace zefra {

// A port whose traffic and events go to a trace as they happen; otherwise it is the port it
// wraps.
class TracedSerialPort : public SerialPort {
 public:
  TracedSerialPort(PortHandle inner, std::shared_ptr<SerialTrace> trace);

  const std::string& Name() const override { return inner_->Name(); }
  bool SetupComm(uint32_t inQueue, uint32_t outQueue) override {
    return inner_->SetupComm(inQueue, outQueue);
  }
  bool SetCommState(const LineConfig& dcb) override;
  bool GetCommState(LineConfig& dcb) override { return inner_->GetCommState(dcb); }
  bool SetCommTimeouts(const CommTimeouts& timeouts) override {
    return inner_->SetCommTimeouts(timeouts);
  }
  std::string ConfigNote() const override { return inner_->ConfigNote(); }
  uint32_t WriteFile(const char* data, uint32_t cb) override;
  uint32_t ReadFile(char* buf, uint32_t cb) override;
  bool PurgeOutput() override;
  uint32_t ClearCommError() override;
  bool CloseHandle() override;
  int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
  bool IsLost() const override { return inner_->IsLost(); }

 private:
  void NoteIfLost();

  PortHandle inner_;
  std::shared_ptr<SerialTrace> trace_;
  bool lostNoted_ = false;
};

// The outcome of opening name on device, told to the trace (when there is one), with the port
// wrapped so that its traffic goes there too.
OpenResult TraceOpen(OpenResult opened, const std::string& name, const std::string& device,
                     const std::shared_ptr<SerialTrace>& trace);

}  // namespace zefra
