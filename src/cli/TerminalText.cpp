/*
 * Makes bytes fit to print on a terminal. Valid UTF-8 passes through one code point at a time,
 * while other bytes are read through Utf8FromStored as one character each, and each control
 * character is written as \xNN escapes of its bytes.
 */
#include "TerminalText.h"

#include "core/StoredText.h"

namespace zefra::cli {
namespace {

void AppendEscaped(std::string& out, const std::string& bytes) {
  static const char* const hex = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    out += "\\x";
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 0xF]);
  }
}

bool IsControl(char32_t cp) {
  return (cp < 0x20 && cp != '\r' && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string TerminalText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  if (LooksLikeUtf8(bytes)) {
    std::u32string cps;
    DecodeUtf8(bytes, cps);
    for (char32_t cp : cps) {
      std::string one;
      AppendUtf8(one, cp);
      if (IsControl(cp)) AppendEscaped(out, one);
      else out += one;
    }
    return out;
  }
  // One character per byte; unassigned bytes come back as the controls of their number.
  std::u32string cps;
  DecodeUtf8(Utf8FromStored(bytes), cps);
  // The index ties each character to its source byte, so an escape shows that byte rather than the
  // UTF-8 of its code point.
  for (size_t i = 0; i < cps.size() && i < bytes.size(); ++i) {
    if (IsControl(cps[i])) AppendEscaped(out, bytes.substr(i, 1));
    else AppendUtf8(out, cps[i]);
  }
  return out;
}

}  // namespace zefra::cli
