#pragma once
#include <cstdint>
#include <string>

namespace zefra {

// Error results of the line operations: negative 32-bit values, as the telephony service
// gives them. Only those the program and its backends produce are named here; LineErrorText
// knows every one.
constexpr int32_t LineErr(uint32_t code) { return static_cast<int32_t>(code); }
constexpr int32_t LINEERR_ALLOCATED = LineErr(0x80000001);
constexpr int32_t LINEERR_BADDEVICEID = LineErr(0x80000002);
constexpr int32_t LINEERR_INCOMPATIBLEAPIVERSION = LineErr(0x8000000C);
constexpr int32_t LINEERR_INCOMPATIBLEEXTVERSION = LineErr(0x8000000D);
constexpr int32_t LINEERR_INUSE = LineErr(0x8000000F);
constexpr int32_t LINEERR_INVALAPPHANDLE = LineErr(0x80000014);
constexpr int32_t LINEERR_INVALAPPNAME = LineErr(0x80000015);
constexpr int32_t LINEERR_INVALCALLHANDLE = LineErr(0x80000018);
constexpr int32_t LINEERR_INVALCALLPARAMS = LineErr(0x80000019);
constexpr int32_t LINEERR_INVALCALLSELECT = LineErr(0x8000001B);
constexpr int32_t LINEERR_INVALDEVICECLASS = LineErr(0x80000023);
constexpr int32_t LINEERR_INVALLINEHANDLE = LineErr(0x8000002B);
constexpr int32_t LINEERR_INVALPRIVSELECT = LineErr(0x80000036);
constexpr int32_t LINEERR_NODEVICE = LineErr(0x80000042);
constexpr int32_t LINEERR_NODRIVER = LineErr(0x80000043);
constexpr int32_t LINEERR_NOMEM = LineErr(0x80000044);
constexpr int32_t LINEERR_OPERATIONFAILED = LineErr(0x80000048);
constexpr int32_t LINEERR_OPERATIONUNAVAIL = LineErr(0x80000049);
constexpr int32_t LINEERR_RESOURCEUNAVAIL = LineErr(0x8000004B);
constexpr int32_t LINEERR_STRUCTURETOOSMALL = LineErr(0x8000004D);
constexpr int32_t LINEERR_UNINITIALIZED = LineErr(0x80000050);
constexpr int32_t LINEERR_NOMULTIPLEINSTANCE = LineErr(0x80000056);

// The name of a line error code: "LINEERR No Error" for 0, the LINEERR_ name of a known code,
// "LINEERR Unused constant, ERROR!!" for the two numbers the service never assigned, and
// "Unknown TAPI line error code: 0x..." for anything else. Each call returns its own text.
std::string LineErrorText(int32_t lCode);

}  // namespace zefra
