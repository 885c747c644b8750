/*
 * Equality of line settings compares every listed member through a tuple of references, never the
 * padding bytes.
 */
#include "core/LineConfig.h"

#include <tuple>

namespace zefra {

namespace {
// A new LineConfig member is ignored by == until it is listed here.
auto Tie(const LineConfig& c) {
  return std::tie(c.DCBlength, c.BaudRate, c.fBinary, c.fParity, c.fOutxCtsFlow, c.fOutxDsrFlow,
                  c.fDtrControl, c.fDsrSensitivity, c.fTXContinueOnXoff, c.fOutX, c.fInX,
                  c.fErrorChar, c.fNull, c.fRtsControl, c.fAbortOnError, c.XonLim, c.XoffLim,
                  c.ByteSize, c.Parity, c.StopBits, c.XonChar, c.XoffChar, c.ErrorChar, c.EofChar,
                  c.EvtChar);
}
}  // namespace

bool LineConfig::operator==(const LineConfig& o) const { return Tie(*this) == Tie(o); }

}  // namespace zefra
