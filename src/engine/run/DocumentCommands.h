#pragma once
#include <functional>
#include <string>
#include <vector>

#include "run/UpgradeCommands.h"

namespace zefra {

struct EngineContext;
class BuilderDialogs;
class RecentFileList;

// The document commands of both window programs: New, Open, Save, Save As, Select Upgrade
// File(s) with Options, the recent files, dropped files, Build Executable File and the two
// extractions, the save question the other commands use, and the framework document's path
// (the window's title, the recent files). The window only draws and asks: its dialogs come
// through BuilderDialogs and the FrontEnd of the context, its recent-file list through
// RecentFileList, and it redraws its title and recent-file menu when told the path changed.
class DocumentCommands {
 public:
  DocumentCommands(EngineContext& ctx, BuilderDialogs& dialogs, RecentFileList& recent);
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  // Called after the document path or the recent-file list changed.
  void SetPathChangedHandler(std::function<void()> handler) {
    m_onPathChanged = std::move(handler);
  }

  // Commands (each as its menu item, key or toolbar button runs it; the window checks the
  // enabling rule first).
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnSelectUpgradeFiles();
  // The Options button of the upgrade-file dialogs; true on OK.
  bool OnOptions();
  // Recent file `index` (0 = ID_FILE_MRU_FILE1): the save question, then Open of that file;
  // an entry that cannot be opened leaves the list.
  void OnFileMruFile(int index);
  // Files dropped on the window: refused while an upgrade runs or the preview is shown;
  // otherwise the save question once, then each file opened in turn.
  void OnDropFiles(const std::vector<std::string>& paths, bool previewActive);
  // runningProgram: the window program's own file, the program part of the build.
  void OnBuildExecutable(const std::string& runningProgram);
  void OnExtractSourceFiles();
  void OnExtractFromOtherExe();

  // Builder mode: Save. Upgrade mode never writes settings; it only forgets the change.
  void SaveSettingsIfBuilder();
  // Asks `question` (caption "Settings Changed") when the settings changed; on Yes saves them.
  void OfferSave(const char* question);
  // The hooks Initiate Upgrade takes from the document commands (selection, save, question).
  InitiateHooks InitiateHooksWith(std::function<void()> clearLog,
                                  std::function<void()> postRunUpgrade);

  // The framework's document. OpenDocumentFile reads a settings file (in upgrade mode the
  // package of the program file): false when the file could not be opened or read at all.
  // Only a document read whole takes the file's name and, in builder mode, joins the recent
  // files. Used at start-up, by the recent files and by drops.
  bool OpenDocumentFile(const std::string& path);
  // The document's path made absolute; addToRecent puts it first in the recent files.
  void SetPathName(const std::string& path, bool addToRecent);
  // The full path ("" for a new, unnamed document) and its file name, as the file system has
  // them; the title is "Untitled" while there is no path.
  const std::string& PathName() const { return m_strPathName; }
  std::string TitleBytes() const;
  std::string DocumentTitle() const;

 private:
  void PathChanged();

  EngineContext& m_ctx;
  BuilderDialogs& m_dialogs;
  RecentFileList& m_recent;
  std::function<void()> m_onPathChanged;
  std::string m_strPathName;
};

}  // namespace zefra
