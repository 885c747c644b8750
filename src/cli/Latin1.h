#pragma once
#include <string>

namespace zefra::cli {

// The engine's strings are bytes; on the console and in JSON each byte is the character
// U+0000..U+00FF of the same number.
std::string Latin1ToUtf8(const std::string& bytes);

// An argument back to bytes: valid UTF-8 is decoded (false when a character lies above
// U+00FF and so has no byte); anything else is taken byte for byte.
bool ArgumentToLatin1(const std::string& arg, std::string& bytes);

}  // namespace zefra::cli
