#pragma once
#include <map>
#include <string>
#include <vector>

#include "discovery/Telephony.h"

namespace zefra {

// One line device as a service built on a device list knows it.
struct LineDevice {
  bool hasName = true;
  std::string name;      // the line name; may be empty
  std::string portName;  // what "comm/datamodem/portname" answers ("COM3"); empty: none
  uint32_t lowestApiVersion = kTapiVersion13;  // API versions the device accepts
  uint32_t highestApiVersion = kTapiVersion14;
  PortHandle lentPort;   // what "comm/datamodem" lends; empty: that class is refused
};

// A telephony service over a list of line devices, taken when an application initializes:
// the handles, the version checks and the filling of the answer records, shared by the real
// backends and the test double. Subclasses say where the devices come from.
class DeviceListTelephony : public Telephony {
 public:
  int32_t lineInitialize(HLINEAPP* lphLineApp, const std::string& appName,
                         uint32_t* lpdwNumDevs) override;
  int32_t lineGetProviderList(uint32_t dwAPIVersion, LineBuffer& providerList) override;
  int32_t lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion,
                         uint32_t dwExtVersion, LineBuffer& devCaps) override;
  int32_t lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine,
                   uint32_t dwAPIVersion, uint32_t dwExtVersion, uintptr_t dwCallbackInstance,
                   uint32_t dwPrivileges, uint32_t dwMediaModes,
                   const LINECALLPARAMS* params) override;
  int32_t lineGetLineDevStatus(HLINE hLine, LineBuffer& lineDevStatus) override;
  int32_t lineMakeCall(HLINE hLine, HCALL* lphCall, const char* destAddress,
                       uint32_t dwCountryCode, const LINECALLPARAMS* params) override;
  int32_t lineGetID(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect,
                    LineBuffer& deviceID, const std::string& deviceClass) override;
  int32_t lineDrop(HCALL hCall, const char* userUserInfo, uint32_t dwSize) override;
  int32_t lineClose(HLINE hLine) override;
  int32_t lineShutdown(HLINEAPP hLineApp) override;
  PortHandle LentPort(uint32_t handle) override;

  // What is held at the moment: registered applications, open lines, calls.
  size_t OpenApps() const { return apps_.size(); }
  size_t OpenLines() const { return lines_.size(); }
  size_t OpenCalls() const { return calls_.size(); }

 protected:
  // Fills the device list for a new application; 0 or a LINEERR_ code.
  virtual int32_t LoadDevices(std::vector<LineDevice>& devices) = 0;
  // The file names of the service providers.
  virtual std::vector<std::string> ProviderFiles() const = 0;

 private:
  struct Line {
    HLINEAPP app;
    uint32_t device;
  };
  const LineDevice* DeviceOf(HLINE hLine) const;
  void ReleaseLine(HLINE hLine);  // closes the line and drops its calls

  uint32_t nextHandle_ = 0x101;
  int32_t nextRequest_ = 1;
  std::map<HLINEAPP, std::vector<LineDevice>> apps_;
  std::map<HLINE, Line> lines_;
  std::map<HCALL, HLINE> calls_;
};

}  // namespace zefra
