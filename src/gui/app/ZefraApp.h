#pragma once
#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <memory>
#include <string>
#include <vector>

#include "app/RecentFileList.h"

namespace zefra::gui {

class CMainFrame;

// The application: decides the role and the mode of operation from the program's name and
// arguments, creates the main frame and opens the first document.
class CZefraApp : public QApplication {
  Q_OBJECT
 public:
  // What start-up reads from the process; tests give their own.
  struct StartupInputs {
    std::string programPath;
    std::vector<std::string> args;
    std::string currentDir;
  };

  CZefraApp(int& argc, char** argv);
  ~CZefraApp() override;

  static StartupInputs InputsOfProcess();
  // Start-up. Always succeeds; when the first document cannot be opened there is no main
  // frame afterwards and the program ends.
  bool InitInstance();
  bool InitInstance(const StartupInputs& inputs);

  CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
  void DestroyMainFrame();
  CRecentFileList& RecentFiles() { return m_recent; }
  QSettings* Profile() const { return m_pProfile.get(); }

  static CZefraApp* Instance();
  // The program's icon, drawn for the sizes windows ask for.
  static QIcon ProgramIcon();
  static constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128};

 private:
  std::vector<std::string> m_argv;  // left by the toolkit, as bytes
  std::unique_ptr<QSettings> m_pProfile;
  CRecentFileList m_recent{kRecentFiles};
  std::unique_ptr<CMainFrame> m_pMainFrame;
  static constexpr int kRecentFiles = 4;
};

}  // namespace zefra::gui
