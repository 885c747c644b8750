#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/BuilderDialogs.h"

namespace zefra::test {

// The builder's dialogs for tests: records every request and answers from a script (Cancel
// when a script is empty), as a person would: a file dialog answers with the names it picks,
// or with the entries it leaves selected.
class ScriptedBuilderDialogs : public BuilderDialogs {
 public:
  struct FamilyAnswer {
    DialogResult result;
    int family;
  };
  struct FilesAnswer {
    DialogResult result = DialogResult::Ok;
    // Picks; "=" keeps the entry the dialog opened with selected (or "" when none was).
    std::string loader = "=", firmware = "=", atCommand = "=";
    bool pressOptions = false;  // the Options button first
  };
  struct OptionsAnswer {
    DialogResult result = DialogResult::Ok;
    std::function<void(OptionsTexts&)> edit;
  };

  std::deque<FamilyAnswer> families;
  std::deque<FilesAnswer> files;
  std::deque<OptionsAnswer> options;

  std::vector<UpgradeFilesRequest> fileRequests;  // as each dialog opened
  std::vector<OptionsTexts> optionsShown;
  int familyDialogs = 0;

  DialogResult ChooseModemFamily(int& family) override;
  DialogResult EditOptions(OptionsTexts& texts) override;
  DialogResult ChooseUpgradeFiles(UpgradeFilesRequest& request) override;
};

}  // namespace zefra::test
