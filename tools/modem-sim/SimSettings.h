#pragma once
#include <string>
#include <vector>

namespace zefra::sim {

// One setting of the download dialogues (--set KEY=VALUE). Every key a dialogue reads has a
// row in the table of SimSettings.cpp: the command line refuses the rest, and --help is made
// from the rows.
struct SimSetting {
  enum class Kind {
    Path,    // a file to write; its folder must exist
    Text,    // any text but the empty one
    Number,  // a whole number from min to max
    Choice,  // one of `choices`
  };
  std::string key;
  Kind kind;
  std::string value;  // the value's name in the help ("FILE", "MS", "N" ...)
  std::string help;   // what it does, for the help (wrapped; a '\n' starts a new line)
  std::vector<std::string> families;  // the families whose dialogue reads it (empty: all)
  long min = 0, max = 0;              // Number
  std::vector<std::string> choices;   // Choice
};

const std::vector<SimSetting>& SimSettings();

// Checks one --set KEY=VALUE against its row; false with the reason (that names the key and
// what it takes, or lists the valid keys for an unknown one).
bool CheckSimSetting(const std::string& key, const std::string& value, std::string& error);

// The settings part of --help.
std::string SimSettingsHelp();

}  // namespace zefra::sim
