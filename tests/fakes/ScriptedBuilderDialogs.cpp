/*
 * Each dialog records what it was shown, then pops its next scripted answer from a deque. It
 * returns Cancel once that deque is empty.
 */
#include "fakes/ScriptedBuilderDialogs.h"

namespace zefra::test {
namespace {

// Gives the entry at `selected`, or "" when the index is outside the list, e.g. -1.
std::string Selected(const UpgradeFileList& list) {
  return list.selected >= 0 && list.selected < static_cast<int>(list.entries.size())
             ? list.entries[static_cast<size_t>(list.selected)]
             : std::string();
}

}  // namespace

DialogResult ScriptedBuilderDialogs::ChooseModemFamily(int& family) {
  ++familyDialogs;
  if (families.empty()) return DialogResult::Cancel;
  const FamilyAnswer a = families.front();
  families.pop_front();
  // family is written only on Ok, so a cancel leaves the caller's value.
  if (a.result == DialogResult::Ok) family = a.family;
  return a.result;
}

DialogResult ScriptedBuilderDialogs::EditOptions(OptionsTexts& texts) {
  optionsShown.push_back(texts);
  if (options.empty()) return DialogResult::Cancel;
  const OptionsAnswer a = options.front();
  options.pop_front();
  if (a.result == DialogResult::Ok && a.edit) a.edit(texts);
  return a.result;
}

DialogResult ScriptedBuilderDialogs::ChooseUpgradeFiles(UpgradeFilesRequest& request) {
  fileRequests.push_back(request);
  if (files.empty()) return DialogResult::Cancel;
  const FilesAnswer a = files.front();
  files.pop_front();
  // The Options button is pressed before the result is looked at, so even a cancelled answer can
  // open the options.
  if (a.pressOptions && request.onOptions) request.onOptions();
  if (a.result != DialogResult::Ok) return a.result;
  // "=" keeps the selection of the all-files list only when that list is both offered and shown.
  const UpgradeFileList& firmwareList =
      request.offersAllFiles && request.showAllFiles ? request.allFirmware : request.firmware;
  request.chosenLoader = a.loader == "=" ? Selected(request.loader) : a.loader;
  request.chosenFirmware = a.firmware == "=" ? Selected(firmwareList) : a.firmware;
  request.chosenAtCommand = a.atCommand == "=" ? request.userAtCommand : a.atCommand;
  return DialogResult::Ok;
}

}  // namespace zefra::test
