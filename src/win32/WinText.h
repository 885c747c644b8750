#pragma once
#include <string>

namespace zefra::win32 {

// The engine's texts are bytes: its own literals and the settings' texts are Windows-1252,
// file names are the system's UTF-8. A text that is valid UTF-8 is shown as such, any other as
// Windows-1252, so that neither a name nor a settings text turns into replacement characters.
std::wstring ShownText(const std::string& bytes);

// A text the person typed, as the engine's bytes: the settings' Windows-1252 text when every
// character has a byte there (the euro sign too), so that the settings stay as the other
// programs write them, else UTF-8 (which ShownText gives back).
std::string EditedText(const std::wstring& text);

// Menu and dialog texts in the engine's tables are Latin-1.
std::wstring Latin1Text(const std::string& bytes);

}  // namespace zefra::win32
