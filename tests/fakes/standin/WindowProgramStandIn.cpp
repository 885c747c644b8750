// A stand-in for the window program as the program part of test builds: a small program of
// this system that carries the window program's mark (the real one needs Qt and is large).
// Like a real program it holds the marker texts as constants, without pads in front, and
// short runs of 0x02.
#include "package/WindowProgramMark.h"

ZEFRA_DEFINE_WINDOW_PROGRAM_MARK();

extern "C" __attribute__((used)) const char zefraStandInConstants[] =
    "\x02\x02\x02\x02ZEFRA_EXE_END_OF_FILE\0ZEFRA_EXE_FILE_GOOD\0\x02\x02 ZEFRA_ZSP_END_OF_FILE";

int main() { return 0; }
