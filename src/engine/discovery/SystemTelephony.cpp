#include "discovery/SystemTelephony.h"

#include "discovery/UnavailableTelephony.h"

namespace zefra {

std::unique_ptr<Telephony> MakeSystemTelephony(SysfsTelephony::PortNameOf portNameOf) {
#ifdef __linux__
  return std::make_unique<SysfsTelephony>(std::move(portNameOf));
#else
  (void)portNameOf;
  return std::make_unique<UnavailableTelephony>();
#endif
}

}  // namespace zefra
