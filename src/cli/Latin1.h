#pragma once
#include <string>

namespace zefra::cli {

// The engine's strings are bytes; on the console and in JSON each byte is the character
// U+0000..U+00FF of the same number.
std::string Latin1ToUtf8(const std::string& bytes);

// Bytes from a package or a device as a terminal shows them, in UTF-8: 0x80 to 0x9F read as
// Windows-1252 (the texts were written there), 0xA0 and up as Latin-1, and every control
// byte but CR, LF and TAB (and the bytes Windows-1252 leaves unassigned) escaped as "\xNN",
// so that no text from a file can move the cursor, retitle the window or hide a line.
std::string TerminalText(const std::string& bytes);

// An argument back to bytes: valid UTF-8 is decoded (false when a character lies above
// U+00FF and so has no byte); anything else is taken byte for byte.
bool ArgumentToLatin1(const std::string& arg, std::string& bytes);

}  // namespace zefra::cli
