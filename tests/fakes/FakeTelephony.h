#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "discovery/DeviceListTelephony.h"

namespace zefra::test {

// A telephony service for tests: its line devices are whatever the test puts in `devices`
// (named, unnamed, with empty names, accepting only some API versions, any number of them),
// any operation can be made to fail, and every call is recorded.
class FakeTelephony : public DeviceListTelephony {
 public:
  std::vector<LineDevice> devices;
  std::vector<std::string> calls;  // "lineOpen 2 v=0x10003", in call order

  // What the program passed, for the checks of the arguments.
  std::string appName;
  std::vector<std::string> deviceClasses;
  std::vector<uint32_t> privileges, mediaModes;
  std::vector<uintptr_t> callbackInstances;
  std::vector<bool> openedWithParams;
  LINECALLPARAMS callParams{};
  std::vector<uint32_t> devCapsBufferSizes;     // total size of each buffer passed
  std::vector<uint32_t> providerBufferSizes;
  int providerCount = 1;                        // providers the list reports

  // A line named `name` whose port is `port`.
  static LineDevice Line(std::string name, std::string port = {});
  static LineDevice UnnamedLine(std::string port = {});

  // Makes `op` ("lineOpen", "lineGetDevCaps", ...) answer `code` from now on; `device`
  // limits it to one line device for the operations that take one.
  void Fail(const std::string& op, int32_t code, int device = -1) {
    failures_[{op, device}] = code;
  }
  int Count(const std::string& op) const;

  int32_t lineInitialize(HLINEAPP* app, const std::string& name, uint32_t* numDevs) override;
  int32_t lineGetProviderList(uint32_t version, LineBuffer& list) override;
  int32_t lineGetDevCaps(HLINEAPP app, uint32_t device, uint32_t version, uint32_t ext,
                         LineBuffer& caps) override;
  int32_t lineOpen(HLINEAPP app, uint32_t device, HLINE* line, uint32_t version, uint32_t ext,
                   uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                   const LINECALLPARAMS* params) override;
  int32_t lineGetLineDevStatus(HLINE line, LineBuffer& status) override;
  int32_t lineMakeCall(HLINE line, HCALL* call, const char* dest, uint32_t country,
                       const LINECALLPARAMS* params) override;
  int32_t lineGetID(HLINE line, uint32_t address, HCALL call, uint32_t select, LineBuffer& id,
                    const std::string& deviceClass) override;
  int32_t lineDrop(HCALL call, const char* info, uint32_t size) override;
  int32_t lineClose(HLINE line) override;
  int32_t lineShutdown(HLINEAPP app) override;

 protected:
  int32_t LoadDevices(std::vector<LineDevice>& out) override {
    out = devices;
    return 0;
  }
  std::vector<std::string> ProviderFiles() const override;

 private:
  int32_t Failure(const std::string& op, int device = -1) const;
  std::map<std::pair<std::string, int>, int32_t> failures_;
};

}  // namespace zefra::test
