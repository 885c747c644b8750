/*
 * Finds the name in a list that a typed word most likely meant. Both sides are lowercased, a
 * candidate that ends in the typed text counts as distance 1, and otherwise the edit distance
 * decides.
 */
#include "Suggestion.h"

#include <algorithm>
#include <cctype>

namespace zefra::cli {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

size_t EditDistance(const std::string& a, const std::string& b) {
  // Single-row edit distance: row[j] is the cost from a's first i letters to b's first j, and
  // diagonal keeps the old row[j-1] before it is overwritten.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string ClosestName(const std::string& typed, const std::vector<std::string>& names) {
  const std::string t = Lower(typed);
  if (t.empty()) return "";
  std::string best;
  // A match must come under this bound: for a 4-letter word it is max(2,1)+1 = 3, so distance 2
  // passes. Ties keep the earlier name, since only a smaller distance replaces best.
  size_t bestDistance = std::max<size_t>(2, t.size() / 3) + 1;
  for (const std::string& name : names) {
    const std::string n = Lower(name);
    // "firmwarefile" for "m_strFirmwareFile": the part behind the type prefix.
    const bool tail = t.size() >= 4 && n.size() > t.size() &&
                      n.compare(n.size() - t.size(), t.size(), t) == 0;
    const size_t d = tail ? 1 : EditDistance(t, n);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

}  // namespace zefra::cli
