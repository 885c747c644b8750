/*
 * Turns a simulated modem's options into the dialogue it speaks. A dialogue factory given in the
 * options comes first; otherwise the family name picks a factory from a fixed table, and a family
 * with no entry gets null. The list of family names is kept apart from the table and must be
 * extended alongside it.
 */
#include "Dialogues.h"

#include "FamilyDialogues.h"

#include <algorithm>
#include <functional>
#include <map>

namespace zefra::sim {

namespace {

using Factory = std::function<std::unique_ptr<ModemDialogue>(const ModemOptions&)>;

// One entry a family: name -> its dialogue. Families without an entry speak AT mode only.
const std::map<std::string, Factory>& Table() {
  // Built once on first use. calvent shares the veloma dialogue.
  static const std::map<std::string, Factory> table = {
      {"tessin", MakeTessinDialogue},   {"veloma", MakeVelomaDialogue},
      {"calvent", MakeVelomaDialogue},  {"pccard", MakePcCardDialogue},
      {"pramond", MakePramondDialogue},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& FamilyNames() {
  static const std::vector<std::string> names = {"tessin", "veloma", "calvent", "pccard",
                                                 "pramond"};
  return names;
}

bool IsFamilyName(const std::string& name) {
  const auto& n = FamilyNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

std::unique_ptr<ModemDialogue> MakeDialogue(const ModemOptions& options) {
  // A supplied factory overrides the family, whatever it names.
  if (options.dialogue) return options.dialogue();
  auto it = Table().find(options.family);
  // Looked up by exact name; a name missing from the table yields nullptr.
  return it == Table().end() ? nullptr : it->second(options);
}

}  // namespace zefra::sim
