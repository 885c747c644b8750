/*
 * Passes port messages to the front end without repeats. told_ holds each line already sent and
 * remedies_ each remedy already appended, until Reset clears both. A remedy can therefore follow
 * only the first failure that carries it.
 */
#include "serial/PortNotices.h"

#include "core/FrontEnd.h"

namespace zefra {

void PortNotices::Reset() {
  told_.clear();
  remedies_.clear();
}

void PortNotices::Tell(const OpenResult& failed) {
  if (failed.detail.empty() || !told_.insert(failed.detail).second) return;
  std::string text = failed.detail;
  if (!failed.remedy.empty() && remedies_.insert(failed.remedy).second)
    text += "; " + failed.remedy;
  ui_.AppendPortNotice(text);
}

void PortNotices::Tell(const std::string& text) {
  if (text.empty() || !told_.insert(text).second) return;
  ui_.AppendPortNotice(text);
}

}  // namespace zefra
