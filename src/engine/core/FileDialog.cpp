/*
 * Splits classic bar-separated filter texts into labelled pattern lists and wraps the front end's
 * file dialog, reporting a dialog that cannot be shown while Cancel stays silent.
 */
#include "core/FileDialog.h"

#include "core/FrontEnd.h"

namespace zefra {

const char* const kMsgNoFileDialog = "Could not create file dialog box";
const char* const kCaptionProgramError = "Program Error";

namespace {

// Only spaces and tabs count as blanks; a text of nothing else becomes empty.
std::string Trim(const std::string& s) {
  const char* blanks = " \t";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

// Each separator yields a part, so "a||b" gives a, an empty part and b, and a trailing separator
// leaves a final empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t cut = s.find(sep, start);
    parts.push_back(Trim(s.substr(start, cut == std::string::npos ? std::string::npos : cut - start)));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  return parts;
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilterEntry> out;
  std::vector<std::string> parts = Split(filter, '|');
  // Parts alternate label, patterns; "Exe | *.exe ||" splits into Exe, *.exe and two empty parts,
  // and the empty label at index 2 stops the loop.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the "||" that ends the text
    FileFilterEntry entry{parts[i], {}};
    for (const std::string& p : Split(parts[i + 1], ';')) {
      if (!p.empty()) entry.patterns.push_back(p);
    }
    if (!entry.patterns.empty()) out.push_back(std::move(entry));
  }
  return out;
}

void ReportNoFileDialog(FrontEnd& ui) {
  ui.MessageBox(kMsgNoFileDialog, kCaptionProgramError, MsgButtons::Ok, MsgIcon::Exclamation);
}

}  // namespace zefra

namespace zefra {

bool AskForFile(FrontEnd& ui, const FileDialogRequest& request, std::string& chosen) {
  switch (ui.ChooseFile(request, chosen)) {
    case FileDialogResult::Chosen:
      return true;
    case FileDialogResult::Cancelled:
      return false;
    case FileDialogResult::Unavailable:
      break;
  }
  ReportNoFileDialog(ui);
  return false;
}

}  // namespace zefra
