/*
 * Converts between the engine's byte strings and wide strings: Latin1Text widens each byte to the
 * same code point, ShownText decodes through ShownUtf8, and EditedText stores typed text.
 */
#include "WinText.h"

#include "core/Platform.h"
#include "core/StoredText.h"

namespace zefra::win32 {

std::wstring Latin1Text(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char c : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

std::string EditedText(const std::wstring& text) {
  const std::string utf8 = platform::Utf8FromWide(text);
  std::string stored;
  // If StoredFromUtf8 fails, the UTF-8 itself is kept.
  return StoredFromUtf8(utf8, stored) ? stored : utf8;
}

std::wstring ShownText(const std::string& bytes) {
  return platform::WideFromUtf8(ShownUtf8(bytes));
}

}  // namespace zefra::win32
