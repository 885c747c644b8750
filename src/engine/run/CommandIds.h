#pragma once

namespace zefra {

// Command ids of menu 128, the toolbar, the accelerators and the status bar panes.
enum CommandId : int {
  ID_SEPARATOR = 0,  // the message pane of the status bar
  ID_CONFIGURE_AUTO = 32774,
  ID_CONFIGURE_MANUAL = 32775,
  ID_SAVE_UPGRADE_RESULTS = 32776,
  ID_INITIATE_UPGRADE = 32777,
  ID_SELECT_UPGRADE_FILES = 32779,
  ID_FILE_TYPE = 32788,
  ID_DETECT_MODEMS = 32789,
  ID_BUILD_EXECUTABLE = 32793,
  ID_EXTRACT_SOURCE_FILES = 32794,
  ID_EXTRACT_FROM_OTHER_EXE = 32795,
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,  // to ID_FILE_MRU_FILE1 + 3
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_CONTEXT_HELP = 57669,
  ID_HELP = 57670,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_VIEW_TOOLBAR = 59392,     // also the toolbar's id
  ID_VIEW_STATUS_BAR = 59393,  // also the status bar's id
};

constexpr int kRecentFileCount = 4;

}  // namespace zefra
