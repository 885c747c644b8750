#pragma once
#include <string>

namespace zefra::cli {

// Whether the file can be the program part of an upgrade executable: a program this system
// runs (same executable format, word size, byte order and processor as zefra-cli itself).
// Empty when it can; else what it is instead ("an S-record image", "a program for another
// processor", ...).
std::string NotAProgramOfThisSystem(const std::string& path);

}  // namespace zefra::cli
