#include "WinText.h"

#include "core/Platform.h"

namespace zefra::win32 {
namespace {

// The code points of a valid UTF-8 text; false when it is not one.
bool DecodeUtf8(const std::string& bytes, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const int extra = c < 0x80          ? 0
                      : (c >> 5) == 0x6  ? 1
                      : (c >> 4) == 0xE  ? 2
                      : (c >> 3) == 0x1E ? 3
                                         : -1;
    if (extra < 0 || i + extra >= bytes.size()) return false;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are no UTF-8.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::wstring Latin1Text(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char c : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

std::string EditedText(const std::wstring& text) {
  std::string latin1;
  for (wchar_t c : text) {
    if (c > 0xFF) return platform::Utf8FromWide(text);
    latin1 += static_cast<char>(static_cast<unsigned char>(c));
  }
  return latin1;
}

std::wstring ShownText(const std::string& bytes) {
  std::wstring out;
  if (DecodeUtf8(bytes, out)) return out;
  return Latin1Text(bytes);
}

}  // namespace zefra::win32
