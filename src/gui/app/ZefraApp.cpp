#include "app/ZefraApp.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <filesystem>

#include "app/MainFrame.h"
#include "run/StartupDecision.h"

// The resources live in a static library: nothing would pull them into the program otherwise.
static void InitProgramResources() { Q_INIT_RESOURCE(zefra); }

namespace zefra::gui {

CZefraApp::CZefraApp(int& argc, char** argv) : QApplication(argc, argv), m_argv(argv, argv + argc) {
  setOrganizationName(QStringLiteral("Korvo"));
  setApplicationName(QStringLiteral("Zefra"));
  // The desktop entry the window belongs to, and the program's icon for every window and
  // About.
  setDesktopFileName(QStringLiteral("zefra"));
  setWindowIcon(ProgramIcon());
}

QIcon CZefraApp::ProgramIcon() {
  InitProgramResources();
  // Every size the icon holds is sent to the X server when a window is shown. Window managers
  // and switchers draw window icons at 128 pixels at most; the 256 rendering is for the
  // desktop entry and comes from the installed icon theme. Read as the PNGs they are, so that
  // the image format plugins are not all loaded to guess.
  QIcon icon;
  for (int size : kWindowIconSizes) {
    QImageReader reader(QStringLiteral(":/icons/zefra-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

CZefraApp::~CZefraApp() { m_pMainFrame.reset(); }

CZefraApp* CZefraApp::Instance() { return qobject_cast<CZefraApp*>(QCoreApplication::instance()); }

CZefraApp::StartupInputs CZefraApp::InputsOfProcess() {
  // The arguments as the system gave them: a file name need not be valid in any encoding,
  // and the name given is the name opened.
  StartupInputs in;
  const std::vector<std::string>& args = Instance() ? Instance()->m_argv : std::vector<std::string>();
  in.programPath = RealProgramPath(args.empty() ? nullptr : args.front().c_str());
  if (!args.empty()) in.args.assign(args.begin() + 1, args.end());
  std::error_code ec;
  in.currentDir = std::filesystem::current_path(ec).string();
  return in;
}

bool CZefraApp::InitInstance() { return InitInstance(InputsOfProcess()); }

bool CZefraApp::InitInstance(const StartupInputs& inputs) {
  m_pMainFrame.reset();
  // The per-user profile with the recently-used list.
  m_pProfile = std::make_unique<QSettings>(QStringLiteral("Korvo"), QStringLiteral("Zefra"));

  // The role and the mode of operation. The document type is registered with the desktop by
  // the installed desktop entry and MIME type, not at run time.
  const StartupDecision decision =
      DecideStartup(inputs.programPath, inputs.args, inputs.currentDir);
  // The list holds the builder's settings files; an upgrade executable opens none of them and
  // leaves the list alone.
  if (decision.app.m_bUpgradeExe)
    m_recent.Detach();
  else
    m_recent.ReadList(*m_pProfile);

  m_pMainFrame = std::make_unique<CMainFrame>(decision.app, m_recent);
  if (m_pMainFrame->OnCreate() != 0) {
    m_pMainFrame.reset();
    return true;
  }
  if (decision.action == StartupDocAction::Open) {
    if (!m_pMainFrame->OpenDocumentFile(decision.openPath)) {
      // The failure has been reported; without a main window the program ends.
      m_pMainFrame.reset();
      return true;
    }
  } else {
    m_pMainFrame->NewDocument();
  }
  m_pMainFrame->show();
  return true;
}

void CZefraApp::DestroyMainFrame() { m_pMainFrame.reset(); }

}  // namespace zefra::gui
