/*
 * Converts bytes to UTF-8 and back for the console. Latin1ToUtf8 maps each byte to the code point
 * of the same number. TerminalText also reads 0x80–0x9F through the Windows-1252 table and escapes
 * control bytes. ArgumentToLatin1 goes the other way for command-line arguments, using the strict
 * decoder to tell UTF-8 from raw bytes.
 */
#include "Latin1.h"

#include <cstdint>

namespace zefra::cli {

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // A byte of 0x80 or more takes two bytes. For example, 0xE9 gives 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// Writes at most three bytes, which covers every code point below 0x10000. The callers here only
// pass bytes and values from the Windows-1252 table.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Windows-1252 from 0x80 to 0x9F; 0 where it assigns no character.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes strict UTF-8 into code points; false for anything malformed.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Needs the extra continuation bytes to lie inside the string. For example, a lone 0xC3 at the
    // end fails.
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, E0 80 80 decodes
    // to 0, which is below 0x800, so it fails.
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += 1 + extra;
  }
  return true;
}

}  // namespace

std::string TerminalText(const std::string& bytes) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    char32_t cp = c;
    // Bytes in 0x80–0x9F take their Windows-1252 character. Unassigned ones become 0 and are
    // escaped. For example, 0x80 gives U+20AC, while 0x81 gives "\x81".
    if (c >= 0x80 && c <= 0x9F) cp = kWindows1252[c - 0x80];
    const bool control = (c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7F;
    if (control || cp == 0) {
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    } else {
      AppendUtf8(out, cp);
    }
  }
  return out;
}

bool ArgumentToLatin1(const std::string& arg, std::string& bytes) {
  std::u32string cps;
  // Text that is not valid UTF-8 is taken as raw bytes and always succeeds. Only valid UTF-8 with
  // a character above U+00FF fails.
  if (!DecodeUtf8(arg, cps)) {
    bytes = arg;
    return true;
  }
  bytes.clear();
  for (char32_t cp : cps) {
    if (cp > 0xFF) return false;
    bytes.push_back(static_cast<char>(cp));
  }
  return true;
}

}  // namespace zefra::cli
