#pragma once
#include <memory>

#include "ModemDialogue.h"

namespace zefra::sim {

// The download dialogue of each family (the table of Dialogues.cpp). Their answers and
// step names (for --set silent-at=STEP) are told in each file.
std::unique_ptr<ModemDialogue> MakeTessinDialogue(const ModemOptions& options);
std::unique_ptr<ModemDialogue> MakeVelomaDialogue(const ModemOptions& options);
std::unique_ptr<ModemDialogue> MakePcCardDialogue(const ModemOptions& options);
std::unique_ptr<ModemDialogue> MakePramondDialogue(const ModemOptions& options);

}  // namespace zefra::sim
