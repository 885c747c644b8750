#pragma once
#include <cstdint>
#include <string>

#include "core/PortHandle.h"
#include "discovery/LineBuffer.h"
#include "discovery/LineErrors.h"

namespace zefra {

using HLINEAPP = uint32_t;
using HLINE = uint32_t;
using HCALL = uint32_t;

constexpr uint32_t kTapiVersion14 = 0x00010004;
constexpr uint32_t kTapiVersion13 = 0x00010003;
constexpr uint32_t LINECALLPRIVILEGE_NONE = 0x00000001;
constexpr uint32_t LINEMEDIAMODE_DATAMODEM = 0x00000010;
constexpr uint32_t LINEBEARERMODE_PASSTHROUGH = 0x00000040;
constexpr uint32_t LINECALLSELECT_LINE = 0x00000001;
// The device classes lineGetID answers: the port's name, or an open port lent to the caller.
constexpr const char* kClassPortName = "comm/datamodem/portname";
constexpr const char* kClassDataModem = "comm/datamodem";

// The line devices the system knows (the modems) and the ports behind them: the ten
// operations of the telephony service, with its arguments, record buffers and results.
// Every operation returns 0 or a LINEERR_ code, except lineMakeCall and lineDrop, which
// return a request id (0 or more) when they are accepted.
class Telephony {
 public:
  virtual ~Telephony() = default;

  // Registers the application by its friendly name; gives its handle and the device count.
  virtual int32_t lineInitialize(HLINEAPP* lphLineApp, const std::string& appName,
                                 uint32_t* lpdwNumDevs) = 0;
  virtual int32_t lineGetProviderList(uint32_t dwAPIVersion, LineBuffer& providerList) = 0;
  virtual int32_t lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion,
                                 uint32_t dwExtVersion, LineBuffer& devCaps) = 0;
  // params may be null. dwCallbackInstance is handed back to the callback, which this
  // program does not use.
  virtual int32_t lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine,
                           uint32_t dwAPIVersion, uint32_t dwExtVersion,
                           uintptr_t dwCallbackInstance, uint32_t dwPrivileges,
                           uint32_t dwMediaModes, const LINECALLPARAMS* params) = 0;
  virtual int32_t lineGetLineDevStatus(HLINE hLine, LineBuffer& lineDevStatus) = 0;
  // destAddress null: a pass-through call, the modem is not told to dial.
  virtual int32_t lineMakeCall(HLINE hLine, HCALL* lphCall, const char* destAddress,
                               uint32_t dwCountryCode, const LINECALLPARAMS* params) = 0;
  virtual int32_t lineGetID(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect,
                            LineBuffer& deviceID, const std::string& deviceClass) = 0;
  virtual int32_t lineDrop(HCALL hCall, const char* userUserInfo, uint32_t dwSize) = 0;
  virtual int32_t lineClose(HLINE hLine) = 0;
  virtual int32_t lineShutdown(HLINEAPP hLineApp) = 0;

  // The open port behind the handle value that a "comm/datamodem" answer lent out; empty
  // when the service lends no ports (it then refuses that class).
  virtual PortHandle LentPort(uint32_t /*handle*/) { return nullptr; }
};

}  // namespace zefra
