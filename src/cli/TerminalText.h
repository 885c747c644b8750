#pragma once
#include <string>

namespace zefra::cli {

// Bytes from the engine, a package or a device as a terminal shows them, in UTF-8: a name of
// the system (valid UTF-8) as it is; stored text with 0x80 to 0x9F read as Windows-1252 (the
// texts were written there) and 0xA0 and up as Latin-1. Every control character but CR, LF
// and TAB (and the bytes Windows-1252 leaves unassigned) is escaped as "\xNN", byte by byte,
// so that no text from a file can move the cursor, retitle the window or hide a line.
std::string TerminalText(const std::string& bytes);

}  // namespace zefra::cli
