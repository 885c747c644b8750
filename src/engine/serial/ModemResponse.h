#pragma once
#include <cstring>
#include <string>

namespace zefra {

// One answer a wait expects. The text belongs to the caller and must outlive the wait.
struct ModemResponse {
  const char* pszText = nullptr;
  int nLength = 0;
  int nMatched = 0;  // leading bytes matched so far; WaitForResponse resets it

  ModemResponse() = default;
  ModemResponse(const char* text, int length) : pszText(text), nLength(length) {}
  explicit ModemResponse(const char* text)
      : pszText(text), nLength(static_cast<int>(std::strlen(text))) {}
  // Points into s: keep s alive and unchanged while the wait runs.
  explicit ModemResponse(const std::string& s)
      : pszText(s.data()), nLength(static_cast<int>(s.size())) {}

  // Takes byte c of the stream; true when the whole answer has now arrived. Keeps the longest
  // prefix of the answer that ends the bytes seen so far.
  bool Offer(char c);
};

}  // namespace zefra
