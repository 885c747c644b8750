#pragma once
#include <string>
#include <vector>

namespace zefra {

// Menu text (a tab separates the shortcut text) and prompt ("status text\ntool tip") of a
// command.
struct CommandText {
  int id;
  const char* menuText;
  const char* prompt;
};

const CommandText* FindCommandText(int id);
std::string StatusTextOf(int id);  // the prompt up to "\n"
std::string ToolTipOf(int id);     // the prompt after "\n"

// Menu 128: top-level menus with their items in order; ID_SEPARATOR is a separator.
struct MenuLayout {
  const char* title;
  std::vector<int> items;
};
const std::vector<MenuLayout>& MainMenuLayout();

// Toolbar 128: buttons in order; ID_SEPARATOR is a gap.
const std::vector<int>& ToolbarLayout();

// Accelerator table 128.
struct Accelerator {
  const char* keys;
  int id;
};
const std::vector<Accelerator>& AcceleratorTable();

// Status bar panes in order.
const std::vector<int>& StatusBarIndicators();

}  // namespace zefra
