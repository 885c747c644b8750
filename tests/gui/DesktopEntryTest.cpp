/*
 * Checks the installed desktop integration against the program's start-up rules and its icons. The
 * menu entry and its run-upgrade action are read from the source tree's desktop file, their Exec
 * lines are expanded as a desktop would expand them, and DecideStartup must turn each resulting
 * argument list into the expected flags and document action. Other tests compare the window icon,
 * the icon in About and each bundled rendering pixel by pixel against the icon resources.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZefraApp.h"
#include "dlg/AboutDlg.h"
#include "run/StartupDecision.h"

namespace zefra::gui::test {
namespace {

// Climbs two levels from the test data folder to the desktop files kept in the source tree.
const std::string kDesktopDir = std::string(ZEFRA_TEST_DATA_DIR) + "/../../src/gui/desktop";

// The groups of a desktop entry: group name -> key -> value.
std::map<std::string, std::map<std::string, std::string>> ReadDesktopEntry(const std::string& path) {
  std::map<std::string, std::map<std::string, std::string>> groups;
  // A missing file gives an empty map, which the Exec count check then fails.
  std::ifstream in(path);
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Takes the text between [ and the first ], for example "Desktop Action run-upgrade"; a
      // header without ] keeps the rest of the line.
      group = line.substr(1, line.find(']') - 1);
      continue;
    }
    const auto eq = line.find('=');
    // Splits at the first =, so a value may itself hold =; lines without = are skipped, and a
    // repeated key keeps its last value.
    if (eq != std::string::npos) groups[group][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return groups;
}

// The arguments the desktop passes for an Exec line: %f becomes the file, or nothing.
std::vector<std::string> Expand(const std::string& exec, const std::string& file) {
  std::istringstream words(exec);
  std::vector<std::string> args;
  std::string word;
  // The first word is the program, which the desktop does not pass as an argument.
  words >> word;  // the program
  while (words >> word) {
    // For the Exec line "prog /m %f", a file gives {"/m", file} and no file gives {"/m"}; other
    // field codes pass through as written.
    if (word == "%f") {
      if (!file.empty()) args.push_back(file);
    } else {
      args.push_back(word);
    }
  }
  return args;
}

TEST(DesktopEntry, MenuEntryEditsAndItsActionRunsTheUpgrade) {
  auto entry = ReadDesktopEntry(kDesktopDir + "/zefra.desktop");
  const auto& main = entry["Desktop Entry"];
  ASSERT_EQ(main.count("Exec"), 1u);
  EXPECT_EQ(main.at("Icon"), "zefra");
  EXPECT_EQ(main.at("MimeType"), "application/x-zefra-settings;");
  ASSERT_EQ(main.at("Actions"), "run-upgrade;");
  const auto& run = entry["Desktop Action run-upgrade"];
  EXPECT_EQ(run.at("Name"), "Run Upgrade");

  const std::string program = "/usr/bin/zefra", file = "/home/u/veloma.zsp";
  struct Case {
    const char* name;
    std::string exec, file;
    int manual, autoStart;
    StartupDocAction action;
  } cases[] = {
      {"from the application menu", main.at("Exec"), "", 1, 0, StartupDocAction::NewUntitled},
      {"a settings file from the file manager", main.at("Exec"), file, 1, 0, StartupDocAction::Open},
      {"Run Upgrade on a settings file", run.at("Exec"), file, 0, 1, StartupDocAction::Open},
  };
  for (const Case& c : cases) {
    // None of the three launches may mark the program as an upgrade executable; only the action
    // switches from manual commands to automatic start.
    const StartupDecision d = DecideStartup(program, Expand(c.exec, c.file), "/home/u");
    EXPECT_EQ(d.app.m_bUpgradeExe, 0) << c.name;
    EXPECT_EQ(d.app.m_bCommandsEnabled, c.manual) << c.name;
    EXPECT_EQ(d.app.m_bAutoStart, c.autoStart) << c.name;
    EXPECT_EQ(d.action, c.action) << c.name;
    // openPath is compared only when a file is to be opened.
    if (c.action == StartupDocAction::Open) EXPECT_EQ(d.openPath, file) << c.name;
  }
}

// The program's own icon: in the window, in About and as the drawing the desktop installs.
TEST(DesktopEntry, ProgramIconIsTheProgramsOwn) {
  EXPECT_TRUE(std::ifstream(kDesktopDir + "/zefra.svg").good());
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
  // The 48 px rendering must match the bundled resource image pixel for pixel.
  EXPECT_EQ(icon.pixmap(48, 48).toImage(),
            QIcon(QStringLiteral(":/icons/zefra-48.png")).pixmap(48, 48).toImage());
  CAboutDlg about(nullptr, "Korvo");
  const auto* shown = about.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
  ASSERT_NE(shown, nullptr);
  // About's picture is expected to be the window icon's 32 px rendering.
  EXPECT_EQ(shown->pixmap().toImage(), icon.pixmap(32, 32).toImage());
}

// Each size the window's icon holds goes to the X server when the window shows; the largest
// rendering stays with the desktop entry (installed beside it in the icon theme).
TEST(DesktopEntry, WindowIconHoldsTheRenderingsWindowManagersDrawAndNoLarger) {
  const QIcon icon = CZefraApp::ProgramIcon();
  // Exactly these five sizes, in this order; the 256 px rendering is checked below in the desktop
  // folder instead.
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
  for (int size : {16, 32, 48, 64, 128}) {
    const QImage file(QStringLiteral(":/icons/zefra-%1.png").arg(size));
    ASSERT_FALSE(file.isNull()) << size;
    EXPECT_EQ(icon.pixmap(size, size).toImage(), QPixmap::fromImage(file).toImage()) << size;
  }
  EXPECT_TRUE(std::ifstream(kDesktopDir + "/icons/zefra-256.png").good());
}

}  // namespace
}  // namespace zefra::gui::test
