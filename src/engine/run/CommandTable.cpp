/*
 * Holds the fixed command texts, menu, toolbar, accelerator and status-bar layouts, and answers
 * lookups by command id. FindCommandText maps any recent-file id onto the single recent-file entry
 * and searches the table; StatusTextOf and ToolTipOf split that entry's prompt at its first
 * newline. The layout functions each build their list once on first call and hand out a reference
 * to it. ID_SEPARATOR (0) has no text entry and marks a separator or gap in the menus and toolbar.
 */
#include "run/CommandTable.h"

#include <iterator>

#include "run/CommandIds.h"

namespace zefra {
namespace {

// Searched front to back, so each id should appear once; a second entry with the same id would
// never be found.
const CommandText kCommands[] = {
    {ID_FILE_NEW, "&New\tCtrl+N",
     "Create a new Zefra settings document\nNew Zefra settings file"},
    {ID_FILE_OPEN, "&Open\tCtrl+O",
     "Open an existing Zefra settings document\nOpen Zefra settings file"},
    {ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active Zefra settings document\nSave zefra settings"},
    {ID_FILE_SAVE_AS, "Save &As...",
     "Save the active Zefra settings document with a new name\nSave zefra settings As"},
    {ID_SELECT_UPGRADE_FILES, "&Select Upgrade File(s)...\tCtrl+U",
     "Select modem firmware upgrade file(s)...\nSelect upgrade file(s)"},
    {ID_SAVE_UPGRADE_RESULTS, "Save Upgrade &Results...\tCtrl+R",
     "Save firmware upgrade result display\nSave upgrade results"},
    {ID_BUILD_EXECUTABLE, "Build &Executable File...\tCtrl+E",
     "Build upgrade executable file...\nBuild upgrade executable file"},
    {ID_EXTRACT_SOURCE_FILES, "E&xtract Source Files...",
     "Extract Source Files from EXE...\nExtract Source Files from EXE"},
    {ID_EXTRACT_FROM_OTHER_EXE, "Ext&ract Source Files EXE ...",
     "Extract Source Files from ANOTHER EXE...\nExtract Source Files from ANOTHER EXE"},
    {ID_DETECT_MODEMS, "&Detect Modems\tCtrl+D",
     "Identify modems connect to computer\nUpdate Modem List"},
    {ID_FILE_PRINT, "&Print...\tCtrl+P",
     "Print Korvo firmware upgrade result display\nPrint upgrade results"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages\nPrint Preview"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...",
     "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_MRU_FILE1, "Recent File", "Open this document"},
    {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C", "Copy the Zefra upgrade results to Clipboard\nCopy Results"},
    {ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"},
    {ID_CONFIGURE_AUTO, "&Auto", "Auto setup and configure modem ...\nAuto configure modem"},
    {ID_CONFIGURE_MANUAL, "&Manual",
     "Manual setup and configure modem ...\nManual configure modem"},
    {ID_INITIATE_UPGRADE, "&Upgrade",
     "Initiate Korvo modem firmware upgrade...\nInitate upgrade"},
    {ID_APP_ABOUT, "&About Zefra...",
     "Display program information, version number and copyright\nAbout"},
    {ID_FILE_TYPE, "FILE_TYPE", "FILETYPE"},
};

}  // namespace

const CommandText* FindCommandText(int id) {
  // Ids above ID_FILE_MRU_FILE1 and below ID_FILE_MRU_FILE1 + 4 share one entry: 57618 becomes
  // 57616 and gets "Open this document". ID_FILE_MRU_FILE1 itself is found without the mapping.
  if (id > ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) id = ID_FILE_MRU_FILE1;
  for (const auto& c : kCommands)
    if (c.id == id) return &c;
  // Ids with no entry, such as ID_EDIT_UNDO or ID_SEPARATOR, give null, and the two text functions
  // then give an empty string.
  return nullptr;
}

std::string StatusTextOf(int id) {
  const CommandText* c = FindCommandText(id);
  if (!c) return std::string();
  const std::string prompt = c->prompt;
  // With no newline, find gives npos and substr takes the whole prompt: the recent-file prompt
  // "Open this document" is its own status text.
  return prompt.substr(0, prompt.find('\n'));
}

std::string ToolTipOf(int id) {
  const CommandText* c = FindCommandText(id);
  if (!c) return std::string();
  const std::string prompt = c->prompt;
  const size_t nl = prompt.find('\n');
  // A prompt without a newline has no tool tip: the recent-file entry gives an empty string here.
  return nl == std::string::npos ? std::string() : prompt.substr(nl + 1);
}

const std::vector<MenuLayout>& MainMenuLayout() {
  // A function-local static is built once, on first call, so the returned reference stays valid
  // for the rest of the run.
  static const std::vector<MenuLayout> layout = {
      {"&File",
       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SEPARATOR,
        ID_SELECT_UPGRADE_FILES, ID_SAVE_UPGRADE_RESULTS, ID_BUILD_EXECUTABLE,
        ID_EXTRACT_SOURCE_FILES, ID_EXTRACT_FROM_OTHER_EXE, ID_SEPARATOR, ID_DETECT_MODEMS,
        ID_SEPARATOR, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_SEPARATOR,
        ID_FILE_MRU_FILE1, ID_SEPARATOR, ID_APP_EXIT}},
      {"&Edit", {ID_EDIT_COPY}},
      {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
      {"&Configuration", {ID_CONFIGURE_AUTO, ID_CONFIGURE_MANUAL}},
      {"&Initiate", {ID_INITIATE_UPGRADE}},
      {"&Help", {ID_APP_ABOUT}},
  };
  // Recent files appear as the single ID_FILE_MRU_FILE1 item; the menu code is left to widen it to
  // the kRecentFileCount entries.
  return layout;
}

const std::vector<int>& ToolbarLayout() {
  // Every button id here has an entry in the command table, so each has a status text and a tool
  // tip.
  static const std::vector<int> layout = {
      ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_SELECT_UPGRADE_FILES,
      ID_SEPARATOR, ID_SAVE_UPGRADE_RESULTS, ID_CONFIGURE_AUTO, ID_CONFIGURE_MANUAL,
      ID_SEPARATOR, ID_INITIATE_UPGRADE, ID_SEPARATOR, ID_DETECT_MODEMS, ID_FILE_PRINT,
      ID_APP_ABOUT};
  return layout;
}

const std::vector<Accelerator>& AcceleratorTable() {
  // Key names are plain text; several keys may lead to one command, as Ctrl+C and Ctrl+Ins both
  // give ID_EDIT_COPY. Undo, Cut and Paste have keys here but no text entry, so they show no
  // status text.
  static const std::vector<Accelerator> table = {
      {"Ctrl+N", ID_FILE_NEW},      {"Ctrl+O", ID_FILE_OPEN},
      {"Ctrl+S", ID_FILE_SAVE},     {"Ctrl+P", ID_FILE_PRINT},
      {"Ctrl+C", ID_EDIT_COPY},     {"Ctrl+Ins", ID_EDIT_COPY},
      {"Ctrl+Z", ID_EDIT_UNDO},     {"Alt+Backspace", ID_EDIT_UNDO},
      {"Ctrl+X", ID_EDIT_CUT},      {"Shift+Del", ID_EDIT_CUT},
      {"Ctrl+V", ID_EDIT_PASTE},    {"Shift+Ins", ID_EDIT_PASTE},
      {"F6", ID_NEXT_PANE},         {"Shift+F6", ID_PREV_PANE},
      {"Shift+F1", ID_CONTEXT_HELP}, {"F1", ID_HELP},
      // The keys the File menu shows beside its commands.
      {"Ctrl+U", ID_SELECT_UPGRADE_FILES}, {"Ctrl+R", ID_SAVE_UPGRADE_RESULTS},
      {"Ctrl+E", ID_BUILD_EXECUTABLE},     {"Ctrl+D", ID_DETECT_MODEMS},
  };
  return table;
}

// The first pane, ID_SEPARATOR, carries the message text; the second takes its text "FILETYPE"
// from the ID_FILE_TYPE entry.
const std::vector<int>& StatusBarIndicators() {
  // No CAP, NUM and SCRL panes: the window systems this runs on tell a program nothing
  // portable about the lock keys, and an indicator that never lights misleads.
  static const std::vector<int> panes = {ID_SEPARATOR, ID_FILE_TYPE};
  return panes;
}

}  // namespace zefra
