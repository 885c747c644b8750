#pragma once
#include <vector>

#include "discovery/Telephony.h"

namespace zefra {

// The Windows telephony service, loaded at run time from "TAPI32.DLL" as the program always
// loaded it: without the library (or one of its functions) every operation answers
// LINEERR_OPERATIONUNAVAIL. The service's handles are pointers on 64-bit Windows; the engine
// gets small numbers that stand for them.
class Win32Telephony : public Telephony {
 public:
  Win32Telephony();
  ~Win32Telephony() override;
  Win32Telephony(const Win32Telephony&) = delete;
  Win32Telephony& operator=(const Win32Telephony&) = delete;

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

 private:
  void* Function(const char* name) const;
  // The number that stands for a handle of the service (0 for none), and back.
  uint32_t Number(void* handle);
  void* Handle(uint32_t number) const;

  void* library_ = nullptr;
  std::vector<void*> handles_;
};

}  // namespace zefra
