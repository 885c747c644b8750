#pragma once
#include <string>

namespace zefra::cli {

// A name from the command line as the absolute path it means from the directory the command
// was given in. Resolved once, before anything runs: reading a settings record moves the
// current directory to the record's folder.
std::string AbsolutePath(const std::string& path);

// Both name the same file (existing or not), symbolic links and ".." resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zefra::cli
