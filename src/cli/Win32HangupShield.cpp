/*
 * On Windows the hangup shield holds nothing and does no work.
 */
#include "HangupShield.h"

namespace zefra::cli {

HangupShield::HangupShield() = default;
HangupShield::~HangupShield() = default;

}  // namespace zefra::cli
