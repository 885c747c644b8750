#pragma once
#include "discovery/Telephony.h"

namespace zefra {

// A system without a telephony service: every operation answers LINEERR_OPERATIONUNAVAIL,
// so discovery says so once and the modems are found by probing the ports.
class UnavailableTelephony : public Telephony {
 public:
  int32_t lineInitialize(HLINEAPP*, const std::string&, uint32_t*) override { return kErr; }
  int32_t lineGetProviderList(uint32_t, LineBuffer&) override { return kErr; }
  int32_t lineGetDevCaps(HLINEAPP, uint32_t, uint32_t, uint32_t, LineBuffer&) override {
    return kErr;
  }
  int32_t lineOpen(HLINEAPP, uint32_t, HLINE*, uint32_t, uint32_t, uintptr_t, uint32_t, uint32_t,
                   const LINECALLPARAMS*) override {
    return kErr;
  }
  int32_t lineGetLineDevStatus(HLINE, LineBuffer&) override { return kErr; }
  int32_t lineMakeCall(HLINE, HCALL*, const char*, uint32_t, const LINECALLPARAMS*) override {
    return kErr;
  }
  int32_t lineGetID(HLINE, uint32_t, HCALL, uint32_t, LineBuffer&, const std::string&) override {
    return kErr;
  }
  int32_t lineDrop(HCALL, const char*, uint32_t) override { return kErr; }
  int32_t lineClose(HLINE) override { return kErr; }
  int32_t lineShutdown(HLINEAPP) override { return kErr; }

 private:
  static constexpr int32_t kErr = LINEERR_OPERATIONUNAVAIL;
};

}  // namespace zefra
