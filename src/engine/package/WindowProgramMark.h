#pragma once
#include <string>

namespace zefra {

// The program part of an upgrade executable must be this project's window program: only it
// runs the upgrade that the package describes. Each window program (the Qt one here, the
// planned Win32 one) carries a mark in a section of its own, which a build looks for; any
// other program, zefra-cli included, lacks it.
extern const char* const kWindowProgramSection;  // ".zefra" (at most 8 characters, for PE)
extern const char* const kWindowProgramMark;     // what the section begins with

// Defines the mark; used once, in the window program's own sources (not in a library, so
// that it is always linked).
#if defined(__GNUC__)
#define ZEFRA_DEFINE_WINDOW_PROGRAM_MARK()                                        \
  extern "C" __attribute__((used, section(".zefra"))) const char zefraWindowMark[] = \
      "Korvo Zefra window program"
#endif

enum class ProgramPartKind {
  WindowProgram,      // carries the mark: good
  NotAProgram,        // neither an ELF nor a PE program file (or unreadable)
  OtherProcessor,     // a program for another processor or word size
  NotExecutable,      // an object file, library or core dump
  OtherProgram,       // a program without the mark
};

// What the file at path is as a program part, by its headers and the mark. (A window program
// that already carries a package is marked too; a build finds it when it reads its package
// back.)
ProgramPartKind KindOfProgramPart(const std::string& path);

// A short description of a kind that is refused, e.g. "another program"; empty for
// WindowProgram.
std::string DescribeProgramPart(ProgramPartKind kind);

}  // namespace zefra
