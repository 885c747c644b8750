/*
 * Converts between single-byte stored text and UTF-8. CodePointOf maps a byte to a code point,
 * using the table for 0x80–0x9F and the byte's own value elsewhere. StoredByteOf reverses this by
 * a range check or by scanning those 32 bytes. Utf8FromStored encodes each mapped byte with
 * AppendUtf8, while StoredFromUtf8 decodes strictly with DecodeUtf8 and maps each code point back,
 * stopping at the first one that has no byte. LooksLikeUtf8 and ShownUtf8 choose between the two
 * readings of a text of unknown origin.
 */
#include "core/StoredText.h"

namespace zefra {
namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where it assigns no character.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  const char32_t cp = kWindows1252[byte - 0x80];
  // A zero entry keeps the byte's own value, so every byte yields some code point.
  return cp != 0 ? cp : byte;
}

}  // namespace

bool StoredByteOf(char32_t cp, char& byte) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    byte = static_cast<char>(cp);
    return true;
  }
  // Linear search of the 32 table bytes; a code point in 0x80–0x9F that the table leaves
  // unassigned also finds its own byte here.
  for (unsigned b = 0x80; b <= 0x9F; ++b) {
    if (CodePointOf(static_cast<unsigned char>(b)) == cp) {
      byte = static_cast<char>(b);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool DecodeUtf8(const std::string& text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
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
    // The lead needs all its continuation bytes present: with only 2 bytes left and extra 2, the
    // sequence is cut short and rejected.
    if (text.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), values past
    // 0x10FFFF and surrogates.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += 1 + static_cast<size_t>(extra);
  }
  return true;
}

std::string Utf8FromStored(const std::string& stored) {
  std::string out;
  out.reserve(stored.size());
  for (char c : stored) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

bool StoredFromUtf8(const std::string& utf8, std::string& stored, std::string* unstorable) {
  std::u32string cps;
  if (!DecodeUtf8(utf8, cps)) {
    stored = utf8;
    return true;
  }
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) {
    char byte = 0;
    if (!StoredByteOf(cp, byte)) {
      if (unstorable) {
        unstorable->clear();
        AppendUtf8(*unstorable, cp);
      }
      // On failure stored is left untouched; only *unstorable, when given, receives the offending
      // character encoded as UTF-8.
      return false;
    }
    out.push_back(byte);
  }
  stored = std::move(out);
  return true;
}

bool LooksLikeUtf8(const std::string& bytes) {
  bool beyondAscii = false;
  // Pure ASCII gives false even though it is valid UTF-8, so ShownUtf8 converts it, which leaves
  // ASCII unchanged.
  for (char c : bytes) beyondAscii |= (static_cast<unsigned char>(c) & 0x80) != 0;
  std::u32string cps;
  return beyondAscii && DecodeUtf8(bytes, cps);
}

std::string ShownUtf8(const std::string& bytes) {
  return LooksLikeUtf8(bytes) ? bytes : Utf8FromStored(bytes);
}

}  // namespace zefra
