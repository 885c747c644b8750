// The mark a build looks for in its program part: this program, and no other, runs the upgrade
// that a package describes.
#include "package/WindowProgramMark.h"

ZEFRA_DEFINE_WINDOW_PROGRAM_MARK();
