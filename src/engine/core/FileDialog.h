#pragma once
#include <string>
#include <vector>

namespace zefra {

class FrontEnd;

extern const char* const kMsgNoFileDialog;       // "Could not create file dialog box"
extern const char* const kCaptionProgramError;   // "Program Error"

// One choice of a file dialog's type list: "Executable (*.exe)" with its patterns ("*.exe").
struct FileFilterEntry {
  std::string label;
  std::vector<std::string> patterns;
};

// Splits a classic filter text, "Label | pattern;pattern | Label | pattern ||", into its
// choices. Blanks around the bars are dropped; a label without a pattern is left out.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// Tells the person that the file dialog could not be shown: the standard text with the
// caption "Program Error" and the warning icon.
void ReportNoFileDialog(FrontEnd& ui);

struct FileDialogRequest;
// Shows the file dialog; true with the chosen path. Cancel gives false quietly; a dialog that
// could not be shown is reported (ReportNoFileDialog) and gives false.
bool AskForFile(FrontEnd& ui, const FileDialogRequest& request, std::string& chosen);

}  // namespace zefra
