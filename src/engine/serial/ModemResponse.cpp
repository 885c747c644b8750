#include "serial/ModemResponse.h"

namespace zefra {

bool ModemResponse::Offer(char c) {
  if (nLength <= 0) return false;
  const int m = nMatched;
  if (m < nLength && pszText[m] == c) {
    nMatched = m + 1;
  } else {
    // Fall back to the longest shorter prefix that still ends the stream: j + 1 bytes, where
    // t[j] == c and t[0..j-1] repeats the last j bytes matched.
    int next = 0;
    for (int j = m - 1; j >= 0; --j) {
      if (pszText[j] == c && std::memcmp(pszText, pszText + m - j, static_cast<size_t>(j)) == 0) {
        next = j + 1;
        break;
      }
    }
    nMatched = next;
  }
  return nMatched >= nLength;
}

}  // namespace zefra
