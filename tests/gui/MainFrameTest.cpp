/*
 * Tests the main window that CMainFrame builds: its menus, toolbar and status bar, command routing
 * and update checks, the idle refresh, the posted run message, closing, dropped and recent files,
 * message boxes and the event wait. Most tests use FrameFixture, which builds and shows a frame
 * without start-up. FrameFilesTest swaps that frame for a DropTarget and adds a temporary
 * directory and scripted message boxes. Command tests install handlers with SetCommandHandler and
 * SetUpdateHandler before calling UpdateCommand or OnCommand, because both read the handlers at
 * call time. FrameIconsTest builds its own frame so that it can swap the application style first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "log/ResultsLog.h"
#include <unistd.h>

#include "FrameFixture.h"
#include "ScriptedMessageBoxes.h"
#include "run/CommandIds.h"
#include "run/CommandTable.h"
#include "fakes/ZspBytes.h"

namespace zefra::gui {
namespace {

using FrameTest = test::FrameFixture;

// Collects a menu's visible items in order, writing "-" for each separator, so hidden actions drop
// out of the comparisons below.
std::vector<std::string> Items(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions())
    if (a->isVisible()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// Titles keep their ampersands, and items keep the shortcut text after a tab, so a changed
// mnemonic or key fails the comparison.
TEST_F(FrameTest, MenuHasEveryItemInOrder) {
  std::vector<std::string> titles;
  for (QAction* a : frame->menuBar()->actions()) titles.push_back(a->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Configuration",
                                              "&Initiate", "&Help"}));
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&File"))),
            (std::vector<std::string>{"&New\tCtrl+N", "&Open\tCtrl+O", "&Save\tCtrl+S",
                                      "Save &As...", "-", "&Select Upgrade File(s)...\tCtrl+U",
                                      "Save Upgrade &Results...\tCtrl+R",
                                      "Build &Executable File...\tCtrl+E",
                                      "E&xtract Source Files...", "Ext&ract Source Files EXE ...",
                                      "-", "&Detect Modems\tCtrl+D", "-", "&Print...\tCtrl+P",
                                      "Print Pre&view", "P&rint Setup...", "-", "Recent File",
                                      "-", "E&xit"}));
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&Edit"))),
            std::vector<std::string>{"&Copy\tCtrl+C"});
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&View"))),
            (std::vector<std::string>{"&Toolbar", "&Status Bar"}));
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&Configuration"))),
            (std::vector<std::string>{"&Auto", "&Manual"}));
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&Initiate"))),
            std::vector<std::string>{"&Upgrade"});
  EXPECT_EQ(Items(frame->Menu(QStringLiteral("&Help"))),
            std::vector<std::string>{"&About Zefra..."});
}

// A separator is recorded as 0. Any other button's command id is read from its object name,
// starting at the eighth character.
TEST_F(FrameTest, ToolbarButtonsAndGapsInOrderWithTipsFromThePrompts) {
  std::vector<int> ids;
  for (QAction* a : frame->ToolBar()->actions()) {
    if (a->isSeparator()) {
      ids.push_back(0);
      continue;
    }
    ids.push_back(a->objectName().mid(7).toInt());
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
  }
  EXPECT_EQ(ids, (std::vector<int>{57600, 57601, 57603, 0, 32779, 0, 32776, 32774, 32775, 0,
                                   32777, 0, 32789, 57607, 57664}));
  QAction* upgrade = frame->CommandAction(ID_INITIATE_UPGRADE);
  EXPECT_EQ(upgrade->toolTip(), QStringLiteral("Initate upgrade"));
  EXPECT_EQ(upgrade->statusTip(), QStringLiteral("Initiate Korvo modem firmware upgrade..."));
  EXPECT_EQ(frame->CommandAction(ID_DETECT_MODEMS)->toolTip(), QStringLiteral("Update Modem List"));
}

// Counts the style's standard icons asked for, of the kinds the command buttons fall back on.
class IconCountingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Counts only requests for the pixmaps in kButtonIcons. Every request still goes to the wrapped
  // style, so the icons returned are the base style's.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (std::find(kButtonIcons.begin(), kButtonIcons.end(), icon) != kButtonIcons.end()) ++asked;
    return QProxyStyle::standardIcon(icon, option, widget);
  }
  static constexpr std::array<StandardPixmap, 11> kButtonIcons = {
      SP_FileIcon, SP_DialogOpenButton, SP_DialogSaveButton, SP_DirOpenIcon,
      SP_DriveFDIcon, SP_ComputerIcon, SP_FileDialogDetailedView, SP_MediaPlay,
      SP_BrowserReload, SP_DriveNetIcon, SP_MessageBoxInformation};
  // Mutable because standardIcon is const and still has to count.
  mutable int asked = 0;
};

// Icons are read when a button or menu item is first drawn, not while the window is built:
// they cost more than anything else of the window's construction. What is drawn is the
// theme's icon, or else the style's.
TEST(FrameIconsTest, CommandIconsAreReadWhenFirstDrawn) {
  // Wraps a fresh style of the current name. QApplication takes ownership of a style given to
  // setStyle, so the counting style is deleted when the style is replaced at the end.
  const QString styleName = QApplication::style()->name();
  auto* style = new IconCountingStyle(QStyleFactory::create(styleName));
  QApplication::setStyle(style);
  {
    AppState app;
    CRecentFileList recent{4};
    // Built in an inner scope, so the frame is destroyed before the counting style is replaced.
    CMainFrame frame(app, recent);
    ASSERT_EQ(frame.OnCreate(), 0);
    // OnCreate alone must not ask for any counted icon.
    EXPECT_EQ(style->asked, 0);

    frame.show();
    // grab renders the toolbar, which draws its buttons and so reads their icons.
    frame.ToolBar()->grab();
    EXPECT_GT(style->asked, 0);
    const struct { int id; const char* theme; QStyle::StandardPixmap fallback; } cases[] = {
        {ID_FILE_OPEN, "document-open", QStyle::SP_DialogOpenButton},
        {ID_INITIATE_UPGRADE, "media-playback-start", QStyle::SP_MediaPlay},
        {ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxInformation}};
    for (const auto& c : cases) {
      // The expected icon is built the same way the frame's should be: the theme icon by name,
      // falling back to the style's standard pixmap. Comparing a 16-pixel image checks the
      // picture, and comparing the available sizes checks which source was used.
      const QIcon expected =
          QIcon::fromTheme(QLatin1String(c.theme), style->standardIcon(c.fallback, nullptr, nullptr));
      const QIcon shown = frame.CommandAction(c.id)->icon();
      EXPECT_FALSE(shown.isNull()) << c.theme;
      EXPECT_EQ(shown.pixmap(16).toImage(), expected.pixmap(16).toImage()) << c.theme;
      EXPECT_EQ(shown.availableSizes(), expected.availableSizes()) << c.theme;
    }
  }
  // Puts a plain style of the same name back for the tests that follow.
  QApplication::setStyle(QStyleFactory::create(styleName));
}

// No CAP, NUM and SCRL panes: they could never show the keyboard's state.
TEST_F(FrameTest, StatusBarHasTheMessageAndFileTypePanesAndTheFrameItsConstants) {
  // Only the message pane and the file-type pane. Exactly two labels in the status bar shows that
  // no keyboard-state panes were made.
  EXPECT_EQ(status().PaneIds(), (std::vector<int>{0, 32788}));
  EXPECT_EQ(frame->statusBar()->findChildren<QLabel*>().count(), 2);
  EXPECT_EQ(status().PaneText(ID_SEPARATOR), QStringLiteral("Ready"));
  EXPECT_EQ(frame->m_nFamilyTessin, 0);
  EXPECT_EQ(frame->m_nFamilyVeloma, 1);
  EXPECT_EQ(frame->m_nFamilyCalvent, 2);
  EXPECT_EQ(frame->m_nFamilyPcCard, 3);
  EXPECT_EQ(frame->m_nFamilyPramond, 4);
  EXPECT_EQ(frame->m_strAppName, "Korvo Zefra");
  EXPECT_EQ(frame->m_strLineUnnamed, "Line Unnamed");
  EXPECT_EQ(frame->m_strLineNameEmpty, "Line Name is Empty");
}

TEST_F(FrameTest, CommandsRunOnlyWhenEnabledAndNothingWithoutAHandlerIsOffered) {
  // Undo is one of the framework's keys this program gives no handler.
  EXPECT_FALSE(frame->UpdateCommand(ID_EDIT_UNDO));
  // UpdateCommand says whether a command is offered. Undo has no handler, so it is not offered;
  // Exit has one, so it is.
  EXPECT_TRUE(frame->UpdateCommand(ID_APP_EXIT));

  int runs = 0;
  bool allowed = true;
  frame->SetCommandHandler(ID_EDIT_UNDO, [&] { ++runs; });
  // Adding a handler alone makes the command offered.
  EXPECT_TRUE(frame->UpdateCommand(ID_EDIT_UNDO));
  frame->SetUpdateHandler(ID_EDIT_UNDO, [&](CCmdUI& ui) { ui.Enable(allowed); });
  // OnCommand asks the update handler before it runs a handler. Once allowed is false, the second
  // call is refused and runs stays at 1.
  frame->OnCommand(ID_EDIT_UNDO);
  EXPECT_EQ(runs, 1);
  allowed = false;
  frame->OnCommand(ID_EDIT_UNDO);
  EXPECT_EQ(runs, 1);
}

// Every key a menu shows beside its command runs that command.
TEST_F(FrameTest, AcceleratorsRouteTheirCommandsAndEveryShortcutAMenuShows) {
  // Shortcuts only reach a window that is active, so the test waits for activation first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  // Enabled commands, loaded settings and one log line let the update checks pass for the commands
  // pressed below.
  EnableCommands();
  AppendToLogStorage(doc(), "a line to copy");
  std::vector<int> ran;
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_EDIT_COPY, ID_SELECT_UPGRADE_FILES,
                 ID_DETECT_MODEMS, ID_SAVE_UPGRADE_RESULTS, ID_BUILD_EXECUTABLE})
    frame->SetCommandHandler(id, [&ran, id] { ran.push_back(id); });
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_U, Qt::ControlModifier);
  // Ctrl+Insert is a second accelerator for Copy, alongside the Ctrl+C the menu shows.
  QTest::keyClick(frame.get(), Qt::Key_Insert, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(frame.get(), Qt::Key_Z, Qt::ControlModifier);  // no handler: nothing
  // The expected order is the order of the key presses, not the order the handlers were set, so
  // each key ran its command as it was pressed.
  EXPECT_EQ(ran, (std::vector<int>{ID_FILE_NEW, ID_SELECT_UPGRADE_FILES, ID_EDIT_COPY,
                                   ID_DETECT_MODEMS, ID_FILE_OPEN, ID_SAVE_UPGRADE_RESULTS,
                                   ID_BUILD_EXECUTABLE}));
}

// Each toolbar button has an icon of its own, and a disabled one looks disabled.
TEST_F(FrameTest, ToolbarIconsAreDistinctAndDisabledOnesLookIt) {
  // Renders a command's icon at 16×16 in the given mode, as an image that can be compared.
  auto image = [&](int id, QIcon::Mode mode) {
    return frame->CommandAction(id)->icon().pixmap(QSize(16, 16), mode).toImage();
  };
  std::vector<int> ids;
  // ToolbarLayout lists its gaps as ID_SEPARATOR, and these are skipped.
  for (int id : ToolbarLayout())
    if (id != ID_SEPARATOR) ids.push_back(id);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NE(image(ids[i], QIcon::Disabled), image(ids[i], QIcon::Normal)) << ids[i];
    // Each pair is compared once, because j starts past i: n buttons give n(n-1)/2 comparisons, 55
    // for eleven.
    for (size_t j = i + 1; j < ids.size(); ++j)
      EXPECT_NE(image(ids[i], QIcon::Normal), image(ids[j], QIcon::Normal))
          << ids[i] << " and " << ids[j];
  }
}

TEST_F(FrameTest, IdleRefreshUpdatesVisibleToolbarButtonsAndTheFileTypePane) {
  int updates = 0;
  frame->SetCommandHandler(ID_FILE_OPEN, [] {});
  frame->SetUpdateHandler(ID_FILE_OPEN, [&](CCmdUI& ui) {
    ++updates;
    ui.Enable(false);
  });
  // The idle pass runs the update handler of each visible toolbar button, so updates becomes 1 and
  // Open is disabled.
  frame->OnIdleUpdate();
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(frame->CommandAction(ID_FILE_OPEN)->isEnabled());
  // With no settings loaded, the idle pass leaves the file-type pane blank.
  EXPECT_TRUE(status().ShownText(ID_FILE_TYPE).isEmpty());  // no settings loaded
  doc().m_bSettingsLoaded = 1;
  status().SetPaneText(ID_FILE_TYPE, QStringLiteral("FILETYPE"));
  doc().m_nModemFamily = 7;  // keeps the status line from blanking the pane
  // Second idle pass, toolbar still shown, so updates becomes 2 and the pane text survives.
  frame->OnIdleUpdate();
  EXPECT_EQ(status().ShownText(ID_FILE_TYPE), QStringLiteral("FILETYPE"));

  // A hidden toolbar is not refreshed; opening the menu refreshes its items.
  frame->OnCommand(ID_VIEW_TOOLBAR);
  EXPECT_FALSE(frame->ToolBar()->isVisible());
  // The toolbar is hidden now, so this pass must not run the Open handler again.
  frame->OnIdleUpdate();
  EXPECT_EQ(updates, 2);  // the one run by OnCommand's own check of the toolbar toggle is not it
  // Emitting aboutToShow stands in for opening the menu, and it refreshes the File menu's items,
  // Open among them.
  emit frame->Menu(QStringLiteral("&File"))->aboutToShow();
  EXPECT_EQ(updates, 3);
  emit frame->Menu(QStringLiteral("&View"))->aboutToShow();
  // The View menu's check marks follow what is shown: the toolbar is hidden and the status bar is
  // still visible.
  EXPECT_FALSE(frame->CommandAction(ID_VIEW_TOOLBAR)->isChecked());
  EXPECT_TRUE(frame->CommandAction(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(FrameTest, RunMessageIsHandledOnceControlReturnsToTheEventLoop) {
  int runs = 0;
  frame->SetRunUpgradeHandler([&] { ++runs; });
  // PostRunUpgrade only queues the message, so nothing runs before the queue is pumped.
  frame->PostRunUpgrade();
  EXPECT_EQ(runs, 0);
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(runs, 1);
  // The message is consumed by the first pump, so a second pump runs nothing more.
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, CloseHandlerCanKeepTheWindowOpen) {
  bool allow = false;
  int asked = 0;
  frame->SetCloseHandler([&] {
    ++asked;
    return allow;
  });
  // Exit goes through the close handler. Its false answer keeps the window shown.
  frame->OnCommand(ID_APP_EXIT);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(frame->isVisible());
  allow = true;
  // Once the handler allows it, close succeeds and hides the frame.
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(frame->isVisible());
}

// Hands a drop straight to the frame's handler; the offscreen platform has no drag source.
struct DropTarget : CMainFrame {
  using CMainFrame::CMainFrame;
  // Lets the test call the frame's protected dropEvent directly.
  void Deliver(QDropEvent* event) { dropEvent(event); }
};

class FrameFilesTest : public FrameTest {
 protected:
  FrameFilesTest() {
    // The fixture's frame is destroyed first, so that only one frame uses app and recent at a
    // time.
    frame.reset();
    frame = std::make_unique<DropTarget>(app, recent);
    EXPECT_EQ(frame->OnCreate(), 0);
    frame->show();
    view = frame->GetActiveView();
  }
  // A settings file the reader accepts.
  QString Touch(const QString& name) {
    // Writes the bytes ZspBytes gives for 7 under name in the temporary directory and returns the
    // full path.
    return QString::fromStdString(dir.Write(name.toStdString(), zefra::test::ZspBytes(7)));
  }
  void Drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A copy drop at (10, 10) with the left button held, carrying one local file URL.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<DropTarget*>(frame.get())->Deliver(&drop);  // constructed as one above
  }
  zefra::test::TempDir dir;
  test::ScriptedMessageBoxes boxes;
};

TEST_F(FrameFilesTest, DroppedFileIsOpenedUnlessAnUpgradeRuns) {
  const QString a = Touch(QStringLiteral("a.zsp"));
  const QString b = Touch(QStringLiteral("b.zsp"));
  Drop(a);
  EXPECT_EQ(frame->PathName(), a);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.zsp - Zefra"));
  // While an upgrade runs, a drop is ignored silently: the path stays a and no message box
  // appears.
  doc().m_bUpgradeInProgress = 1;
  Drop(b);
  EXPECT_EQ(frame->PathName(), a);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FrameFilesTest, RecentFileListKeepsFourNewestFirstAndDropsWhatNoLongerOpens) {
  QStringList paths;
  for (int i = 0; i < 5; ++i) paths << Touch(QStringLiteral("f%1.zsp").arg(i));
  for (const QString& p : paths) ASSERT_TRUE(frame->OpenDocumentFile(p));
  // Five files opened into a four-entry list: paths[0] is pushed out and the newest comes first.
  EXPECT_EQ(recent.Entries(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
  // Entries are numbered from 1 in their menu text, so the second slot reads "&2 " followed by its
  // path.
  EXPECT_EQ(frame->CommandAction(ID_FILE_MRU_FILE1 + 1)->text(),
            QStringLiteral("&2 ") + paths[3]);

  // The third entry, paths[2], is reopened and moves to the front. The list becomes paths[2],
  // paths[4], paths[3], paths[1].
  frame->OnCommand(ID_FILE_MRU_FILE1 + 2);
  EXPECT_EQ(frame->PathName(), paths[2]);
  EXPECT_EQ(recent.Entries().front(), paths[2]);

  ASSERT_TRUE(QFile::remove(paths[1]));
  // The fourth entry is now paths[1], which no longer exists. Opening it shows one box, removes
  // the entry (four become three) and hides the fourth slot.
  frame->OnCommand(ID_FILE_MRU_FILE1 + 3);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Zefra");
  EXPECT_EQ(recent.Entries().size(), 3);
  EXPECT_FALSE(recent.Entries().contains(paths[1]));
  EXPECT_FALSE(frame->CommandAction(ID_FILE_MRU_FILE1 + 3)->isVisible());

  doc().m_bUpgradeInProgress = 1;
  // Recent files are not offered while an upgrade runs.
  EXPECT_FALSE(frame->UpdateCommand(ID_FILE_MRU_FILE1));
}

TEST_F(FrameFilesTest, MessageBoxesReachTheSeamWithTheirCaptionButtonsAndIcon) {
  FrontEnd& ui = frame->UI();
  // StandardMessage supplies the "Zefra" caption and the exclamation icon itself.
  StandardMessage(ui, "Could not create progress dialog box");
  // Queued answers go to the boxes that ask in turn. The Yes/No box gets No.
  boxes.answers.push_back(MsgAnswer::No);
  const MsgAnswer a = ui.MessageBox("Save current Zefra settings?", "Settings Changed",
                                    MsgButtons::YesNo, MsgIcon::Question);
  ui.MessageBox("Selected comport not present", "Port Error", MsgButtons::Ok, MsgIcon::None);
  // No answer is left for this box, and the scripted boxes return Ok for it.
  const MsgAnswer c = ui.MessageBox("Error saving Zefra settings", "Initiate Upgrade",
                                    MsgButtons::OkCancel, MsgIcon::Question);
  EXPECT_EQ(a, MsgAnswer::No);
  EXPECT_EQ(c, MsgAnswer::Ok);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[0].text, "Could not create progress dialog box");
  EXPECT_EQ(boxes.boxes[0].caption, "Zefra");
  EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(boxes.boxes[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(boxes.boxes[1].icon, MsgIcon::Question);
  EXPECT_EQ(boxes.boxes[2].caption, "Port Error");
  EXPECT_EQ(boxes.boxes[2].icon, MsgIcon::None);
  EXPECT_EQ(boxes.boxes[3].buttons, MsgButtons::OkCancel);
}

TEST_F(FrameTest, WaitEndsOnTheDescriptorTheTimerOrAnEvent) {
  // Each wait below would take half a minute if its wake-up were broken.
  int fds[2];
  // Four bytes written into a pipe make its read end readable, so this wait returns at once rather
  // than after 30000 ms.
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "OK\r\n", 4), 4);
  frame->UI().WaitForEvents(fds[0], 30000);

  bool dispatched = false;
  // A zero-delay timer queued before the wait: the wait has to dispatch events for the flag to be
  // set.
  QTimer::singleShot(0, [&] { dispatched = true; });
  frame->UI().WaitForEvents(-1, 30000);
  EXPECT_TRUE(dispatched);

  // A 1 ms wait ends on its timer, and the waiting state is cleared afterwards.
  frame->UI().WaitForEvents(-1, 1);
  EXPECT_FALSE(GuiFrontEnd::IsWaiting());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zefra::gui
