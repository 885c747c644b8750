#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ModemDialogue.h"

namespace zefra::sim {

// The family names the simulator knows: "tessin", "veloma", "calvent", "pccard", "pramond".
const std::vector<std::string>& FamilyNames();
bool IsFamilyName(const std::string& name);

// The download dialogue of a family, or nullptr when the family has none built in (the modem
// then speaks plain AT command mode). A family's dialogue is a ModemDialogue subclass in its
// own file, added to the table in Dialogues.cpp.
std::unique_ptr<ModemDialogue> MakeDialogue(const ModemOptions& options);

}  // namespace zefra::sim
