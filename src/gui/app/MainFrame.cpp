#include "app/MainFrame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "run/CommandIds.h"
#include "run/CommandTable.h"
#include "app/OutputCommands.h"
#include "cmd/FrameCommands.h"
#include "app/RecentFileList.h"
#include "app/ZefraStatusBar.h"
#include "log/ZefraView.h"
#include "package/DocumentFile.h"
#include "ui/DeferredThemeIcon.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/NameText.h"
#include "ui/ScreenFit.h"
#include "ui/SystemConfigDlg.h"

namespace zefra::gui {

namespace {

constexpr QEvent::Type kRunUpgradeEvent = static_cast<QEvent::Type>(QEvent::User + 1);

struct IconSource {
  int id;
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

const IconSource kIcons[] = {
    {ID_FILE_NEW, "document-new", QStyle::SP_FileIcon},
    {ID_FILE_OPEN, "document-open", QStyle::SP_DialogOpenButton},
    {ID_FILE_SAVE, "document-save", QStyle::SP_DialogSaveButton},
    {ID_SELECT_UPGRADE_FILES, "folder-open", QStyle::SP_DirOpenIcon},
    // The results leave as a text file: not the floppy of Save, which themes draw alike for
    // Save and Save As.
    {ID_SAVE_UPGRADE_RESULTS, "document-export", QStyle::SP_FileDialogContentsView},
    {ID_CONFIGURE_AUTO, "preferences-system", QStyle::SP_ComputerIcon},
    {ID_CONFIGURE_MANUAL, "document-properties", QStyle::SP_FileDialogDetailedView},
    {ID_INITIATE_UPGRADE, "media-playback-start", QStyle::SP_MediaPlay},
    {ID_DETECT_MODEMS, "view-refresh", QStyle::SP_BrowserReload},
    {ID_FILE_PRINT, "document-print", QStyle::SP_DriveNetIcon},
    {ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxInformation},
};

std::string ToLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

// Notes whether anything happened since the last idle refresh, so that the refresh runs once
// per burst of activity instead of spinning: painting and timers are not activity.
class IdleActivityFilter : public QObject {
 public:
  explicit IdleActivityFilter(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Close:
      case QEvent::Drop:
      case QEvent::EnabledChange:
        m_frame.m_bActivity = true;
        break;
      default:
        if (event->type() >= QEvent::User) m_frame.m_bActivity = true;
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CMainFrame& m_frame;
};

CMainFrame::CMainFrame(const AppState& app, CRecentFileList& recent)
    : CMainFrame(app, recent, std::make_unique<SystemMachine>()) {}

CMainFrame::CMainFrame(const AppState& app, CRecentFileList& recent,
                       std::unique_ptr<SystemMachine> machine)
    : CMainFrame(app, recent, machine->clock, machine->ports, *machine->telephony) {
  m_pMachine = std::move(machine);
}

CMainFrame::CMainFrame(const AppState& app, CRecentFileList& recent, Clock& clock,
                       SerialPortFactory& ports, Telephony& telephony)
    : m_app(app),
      m_pView(new CZefraView(m_doc, this)),
      m_pStatusBar(new CZefraStatusBar(this)),
      m_ui(*this, *m_pView),
      m_engine(EngineContext{m_doc, m_app, m_ui, clock, ports, telephony}),
      m_recent(recent),
      m_builderDialogs(this),
      m_documents(m_engine.Context(), m_builderDialogs, m_recent) {
  setObjectName(QStringLiteral("MainFrame"));
  m_documents.SetPathChangedHandler([this] {
    RebuildRecentFileMenu();
    UpdateTitle();
  });
  SetMainWindow(this);
}

CMainFrame::~CMainFrame() {
  if (MainWindow() == this) SetMainWindow(nullptr);
}

int CMainFrame::OnCreate() {
  setCentralWidget(m_pView);
  m_pView->SetStatusBar(m_pStatusBar);
  setStatusBar(m_pStatusBar);
  CreateMenus();
  CreateToolBar();
  CreateAccelerators();
  RegisterFrameworkCommands();
  InstallOutputCommands(*this);
  m_pCommands = std::make_unique<CFrameCommands>(*this);
  setDockNestingEnabled(true);
  setAcceptDrops(true);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    resize(screen->availableSize() * 2 / 3);
  // Opened whole on the screen, frame included, wherever the window manager would put it.
  FitOnScreen(this);

  // The idle refresh: when the main event loop is about to wait, outside every nested wait and
  // modal loop.
  qApp->installEventFilter(new IdleActivityFilter(*this));
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            &CMainFrame::ScheduleIdleUpdate);

  m_pView->OnInitialUpdate();
  UpdateTitle();
  // No button looks usable before the first idle refresh has had its say.
  for (const auto& entry : m_actions) UpdateCommand(entry.first);
  return 0;
}

QAction* CMainFrame::MakeAction(int id) {
  auto it = m_actions.find(id);
  if (it != m_actions.end()) return it->second;
  const CommandText* text = FindCommandText(id);
  auto* action = new QAction(text ? QString::fromLatin1(text->menuText) : QString(), this);
  action->setObjectName(QStringLiteral("Command%1").arg(id));
  action->setStatusTip(QString::fromLatin1(StatusTextOf(id).c_str()));
  action->setToolTip(QString::fromLatin1(ToolTipOf(id).c_str()));
  for (const auto& icon : kIcons)
    if (icon.id == id)
      action->setIcon(DeferredThemeIcon(QLatin1String(icon.themeName), icon.fallback));
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  m_actions[id] = action;
  return action;
}

void CMainFrame::CreateMenus() {
  for (const MenuLayout& layout : MainMenuLayout()) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(layout.title));
    m_menus.push_back(menu);
    if (m_menus.size() == 1) m_pFileMenu = menu;
    for (int id : layout.items) {
      if (id == ID_SEPARATOR) {
        menu->addSeparator();
        continue;
      }
      if (id == ID_FILE_MRU_FILE1) {
        for (int i = 0; i < kRecentFileCount; ++i) {
          QAction* a = MakeAction(ID_FILE_MRU_FILE1 + i);
          menu->addAction(a);
          m_recentActions.push_back(a);
        }
        continue;
      }
      QAction* action = MakeAction(id);
      if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR) action->setCheckable(true);
      menu->addAction(action);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
  }
  // The untitled menu of command 32788 is never shown; its command drives the fifth pane.
  MakeAction(ID_FILE_TYPE);
  RebuildRecentFileMenu();
}

void CMainFrame::CreateToolBar() {
  m_pToolBar = new QToolBar(QStringLiteral("Standard"), this);
  m_pToolBar->setObjectName(QStringLiteral("ToolBar%1").arg(ID_VIEW_TOOLBAR));
  m_pToolBar->setIconSize(QSize(16, 16));
  m_pToolBar->setMovable(true);
  m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (int id : ToolbarLayout()) {
    if (id == ID_SEPARATOR)
      m_pToolBar->addSeparator();
    else
      m_pToolBar->addAction(MakeAction(id));
  }
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::CreateAccelerators() {
  for (const Accelerator& acc : AcceleratorTable()) {
    auto* shortcut = new QShortcut(QKeySequence(QLatin1String(acc.keys)), this);
    shortcut->setContext(Qt::WindowShortcut);
    const int id = acc.id;
    connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
  }
}

void CMainFrame::RegisterFrameworkCommands() {
  SetCommandHandler(ID_APP_EXIT, [this] { close(); });
  SetCommandHandler(ID_VIEW_TOOLBAR, [this] { m_pToolBar->setVisible(!m_pToolBar->isVisible()); });
  SetUpdateHandler(ID_VIEW_TOOLBAR, [this](CCmdUI& ui) { ui.SetCheck(m_pToolBar->isVisible()); });
  SetCommandHandler(ID_VIEW_STATUS_BAR,
                    [this] { m_pStatusBar->setVisible(!m_pStatusBar->isVisible()); });
  SetUpdateHandler(ID_VIEW_STATUS_BAR,
                   [this](CCmdUI& ui) { ui.SetCheck(m_pStatusBar->isVisible()); });
  for (int i = 0; i < kRecentFileCount; ++i) {
    const int id = ID_FILE_MRU_FILE1 + i;
    SetCommandHandler(id, [this, i] { m_documents.OnFileMruFile(i); });
    // Opening another document in the middle of an upgrade would pull the settings from under
    // the running protocol; the print preview shows the log of this one.
    SetUpdateHandler(id, [this, i](CCmdUI& ui) {
      ui.Enable(i < m_recent.Entries().size() && !m_doc.m_bUpgradeInProgress &&
                !m_doc.m_bPreviewActive);
    });
  }
  // The fifth pane shows its text while settings are loaded.
  SetUpdateHandler(ID_FILE_TYPE, [this](CCmdUI& ui) { ui.Enable(m_doc.m_bSettingsLoaded != 0); });
}

void CMainFrame::SetCommandHandler(int id, CommandHandler handler) {
  m_commandHandlers[id] = std::move(handler);
}

void CMainFrame::SetUpdateHandler(int id, UpdateHandler handler) {
  m_updateHandlers[id] = std::move(handler);
}

QAction* CMainFrame::CommandAction(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::Menu(const QString& title) const {
  for (QMenu* m : m_menus)
    if (m->title() == title) return m;
  return nullptr;
}

bool CMainFrame::UpdateCommand(int id) {
  CCmdUI state;
  state.m_nID = id;
  auto update = m_updateHandlers.find(id);
  if (update != m_updateHandlers.end()) {
    update->second(state);
  } else {
    state.m_bEnabled = m_commandHandlers.count(id) != 0;
  }
  ApplyState(id, state);
  return state.m_bEnabled;
}

void CMainFrame::ApplyState(int id, const CCmdUI& state) {
  if (id == ID_FILE_TYPE) {
    m_pStatusBar->SetPaneEnabled(ID_FILE_TYPE, state.m_bEnabled);
  }
  if (QAction* action = CommandAction(id)) {
    action->setEnabled(state.m_bEnabled);
    if (state.m_bCheckSet) action->setChecked(state.m_bChecked);
  }
}

void CMainFrame::OnCommand(int id) {
  // A key or a stale button must not run a command its state forbids.
  if (!UpdateCommand(id)) return;
  auto handler = m_commandHandlers.find(id);
  if (handler == m_commandHandlers.end()) return;
  CommandHandler run = handler->second;  // the handler may replace itself
  run();
}

void CMainFrame::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    for (const auto& [id, a] : m_actions)
      if (a == action) UpdateCommand(id);
  }
}

void CMainFrame::OnIdleUpdate() {
  if (m_bInIdle) return;
  m_bInIdle = true;
  if (m_pToolBar->isVisible())
    for (int id : ToolbarLayout())
      if (id != ID_SEPARATOR) UpdateCommand(id);
  if (m_pStatusBar->isVisible()) UpdateCommand(ID_FILE_TYPE);
  m_bInIdle = false;
}

void CMainFrame::ScheduleIdleUpdate() {
  if (QThread::currentThread()->loopLevel() != 1 || GuiFrontEnd::IsWaiting() ||
      QApplication::activeModalWidget() != nullptr)
    return;
  // A close request that came while the window was held disabled, now that the operation
  // has ended and nothing is asked.
  if (m_bCloseDeferred && isEnabled()) {
    m_bCloseDeferred = false;
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) close();
    });
    return;
  }
  // A window shown at start is drawn before the program first goes idle; on X11 the first
  // paint comes only after the window manager has mapped it, and the refresh (detection with
  // its probing notice) must not hold it back.
  if (!m_bFirstPaintDone) return;
  if (!m_bActivity || m_bIdleScheduled) return;
  m_bIdleScheduled = true;
  QTimer::singleShot(0, this, [this] {
    m_bIdleScheduled = false;
    m_bActivity = false;
    OnIdleUpdate();
    // Work the refresh itself made ready (detection done for the automatic start, a run to
    // post) needs another refresh, whether or not the person touches anything.
    if (IdleWorkPending()) m_bActivity = true;
  });
}

bool CMainFrame::IdleWorkPending() const {
  // Only the toolbar's buttons are refreshed at idle time: without it the automatic start
  // waits for a menu to open.
  if (!isVisible() || !m_pToolBar->isVisible()) return false;
  const bool autoStart = m_app.m_bAutoStart && m_app.m_bDiscoveryDone;
  const bool runToPost = m_doc.m_bUpgradeInProgress && !m_pView->m_bRunPosted;
  const bool detection = m_doc.m_bSettingsLoaded && m_doc.m_bDetectRequested &&
                         !m_doc.m_bUpgradeInProgress && !m_doc.m_bAbortRequested &&
                         !m_doc.m_bPreviewActive;
  return autoStart || runToPost || detection;
}

void CMainFrame::PostRunUpgrade() {
  QCoreApplication::postEvent(this, new QEvent(kRunUpgradeEvent));
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == kRunUpgradeEvent) {
    if (m_onRunUpgrade) m_onRunUpgrade();
    return true;
  }
  // During a run the status line says what the run does; a button under the mouse does not
  // put its tip (or, leaving, an empty line) in its place.
  if (event->type() == QEvent::StatusTip && m_doc.m_bUpgradeInProgress) return true;
  if (event->type() == QEvent::Paint) m_bFirstPaintDone = true;
  if (event->type() == QEvent::Show && !m_bFirstShowSeen) {
    m_bFirstShowSeen = true;
    QTimer::singleShot(kFirstPaintWaitMs, this, [this] { m_bFirstPaintDone = true; });
  }
  return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The probing or the progress window holds the window disabled while ports are probed or
  // files extracted: the close request is remembered and carried out when that has ended,
  // so that no question sits over that window and the window never goes while the work goes
  // on. During an upgrade the request is the run's abort question instead.
  if (!isEnabled() && !m_doc.m_bUpgradeInProgress) {
    m_bCloseDeferred = true;
    // Said at once, and the probe stops after the port it is on.
    if (CSystemConfigDlg* probing = m_ui.ProbingNotice()) probing->CloseRequested();
    event->ignore();
    return;
  }
  if (m_onClose && !m_onClose()) {
    event->ignore();
    return;
  }
  m_bCloseDeferred = false;
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  activateWindow();
  OnDropFiles(paths);
}

void CMainFrame::OnDropFiles(const QStringList& paths) {
  std::vector<std::string> local;
  for (const QString& path : paths) local.push_back(QFile::encodeName(path).toStdString());
  m_documents.OnDropFiles(local, m_doc.m_bPreviewActive != 0);
}

void CMainFrame::NewDocument() { m_documents.SetPathName(std::string(), false); }

bool CMainFrame::OpenDocumentFile(const QString& path) {
  return OpenDocumentFile(QFile::encodeName(path).toStdString());
}

bool CMainFrame::OpenDocumentFile(const std::string& local) {
  return m_documents.OpenDocumentFile(local);
}

void CMainFrame::SetPathName(const QString& path, bool addToRecent) {
  SetPathName(QFile::encodeName(path).toStdString(), addToRecent);
}

void CMainFrame::SetPathName(const std::string& path, bool addToRecent) {
  m_documents.SetPathName(path, addToRecent);
}

QString CMainFrame::PathName() const { return FromNameBytes(m_documents.PathName()); }

std::string CMainFrame::TitleBytes() const { return m_documents.TitleBytes(); }

QString CMainFrame::DocumentTitle() const {
  return PathBytes().empty() ? QStringLiteral("Untitled") : FromNameBytes(TitleBytes());
}

void CMainFrame::UpdateTitle() {
  setWindowTitle(DocumentTitle() + QStringLiteral(" - ") + QLatin1String(kProgramTitle));
}

void CMainFrame::RebuildRecentFileMenu() {
  const QStringList& entries = m_recent.Entries();
  for (int i = 0; i < static_cast<int>(m_recentActions.size()); ++i) {
    QAction* a = m_recentActions[static_cast<size_t>(i)];
    if (i < entries.size()) {
      a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(entries[i]));
      a->setVisible(true);
      a->setEnabled(true);
    } else if (i == 0) {
      a->setText(QStringLiteral("Recent File"));
      a->setVisible(true);
      a->setEnabled(false);
    } else {
      a->setVisible(false);
    }
  }
}

int CMainFrame::PumpWaitingMessages() { return CZefraView::PumpWaitingMessages(); }

}  // namespace zefra::gui
