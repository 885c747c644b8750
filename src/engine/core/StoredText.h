#pragma once
#include <string>

// The settings files and packages hold single-byte text, Windows-1252 (what every reader of the
// format reads); the system's names are UTF-8 (on Linux the file system's bytes, UTF-8 by
// convention; on Windows turned into UTF-16 by the platform file). A name crosses between the
// two here and nowhere else.
namespace zefra {

// Stored text as UTF-8. The five bytes Windows-1252 leaves unassigned become the control
// characters of the same number, as Windows reads them.
std::string Utf8FromStored(const std::string& stored);

// UTF-8 as stored text; false when a character has no Windows-1252 byte (a CJK letter, say),
// with the first such character in *unstorable. A text that is no valid UTF-8 is taken byte
// for byte: it is already single-byte text.
bool StoredFromUtf8(const std::string& utf8, std::string& stored,
                    std::string* unstorable = nullptr);

// The Windows-1252 byte of a character; false when it has none.
bool StoredByteOf(char32_t cp, char& byte);

// Whether the bytes are valid UTF-8 holding at least one character beyond ASCII: then they are
// a name of the system (or a text holding one) rather than stored text, which is seldom both.
bool LooksLikeUtf8(const std::string& bytes);

// The text to show, as UTF-8: a name as it is, stored text converted.
std::string ShownUtf8(const std::string& bytes);

// Strict UTF-8 (no overlong forms, no surrogates) into code points; false when malformed.
bool DecodeUtf8(const std::string& text, std::u32string& out);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace zefra
