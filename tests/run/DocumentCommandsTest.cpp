// The builder's document commands as both window programs run them: New, Open, Save, Save
// As, the recent files, drops, Select Upgrade Files with Options, over scripted dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/AppState.h"
#include "core/RecentFileList.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/ScriptedBuilderDialogs.h"
#include "fakes/ScriptedFrontEnd.h"
#include "package/DirectoryFiles.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "run/DocumentCommands.h"
#include "run/UpgradeFileChoice.h"
#include "run/ZefraEngine.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;
using Files = ScriptedBuilderDialogs::FilesAnswer;

// Members are built in declaration order: ui needs doc and clock, engine needs all the fakes, and
// docs needs the engine's context. Moving a member above one it refers to would hand over a
// reference to an object not yet constructed.
struct DocumentCommandsTest : ::testing::Test {
  PackageWorkspace ws;
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  ZefraEngine engine{EngineContext{doc, app, ui, clock, ports, tapi}};
  ScriptedBuilderDialogs dialogs;
  MemoryRecentFileList recent;
  DocumentCommands docs{engine.Context(), dialogs, recent};
  // Counts calls to the path-changed handler set in the constructor; the tests only check that it
  // rose above zero.
  int pathChanges = 0;

  // Commands are enabled before any test runs. The two S-record files differ only in letter case
  // and notes.txt is not an S-record name, so the listings below can show the case-blind sort and
  // the filter.
  DocumentCommandsTest() {
    app.m_bCommandsEnabled = 1;
    docs.SetPathChangedHandler([this] { ++pathChanges; });
    ws.Write("B.s37", "S0\r\n");
    ws.Write("a.S37", "S0\r\n");
    ws.Write("notes.txt", "x");
  }
  // Queues the path that a later file dialog of the front end returns as chosen.
  void Choose(const std::string& path) {
    ui.fileChoices.push_back({FileDialogResult::Chosen, path});
  }
  // A builder document read from a settings file of the family.
  void OpenSettings(int family, const std::string& module, const std::string& firmware) {
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open does not stop
    // the calling test; its later expectations fail instead.
    const std::string path = ws.WriteSettings("open.zsp", family, module, firmware);
    ASSERT_TRUE(docs.OpenDocumentFile(path));
  }
};

// All dialog answers are queued before OnFileNew runs. New shows one save-style file dialog, then
// the family dialog, then the upgrade file dialog, and writes the document before returning.
TEST_F(DocumentCommandsTest, NewAsksFileFamilyAndImagesThenWritesAndNamesTheDocument) {
  doc.m_strSelectedModem = "Korvo Veloma on COM1";  // the previous document's choice
  doc.m_bModemChosen = 1;
  Choose(ws.Path("new.zsp"));
  dialogs.families.push_back({DialogResult::Ok, kFamilyVeloma});
  // With "=" as the loader answer, the document ends with the loader name NOFILEHERE, as checked
  // below.
  dialogs.files.push_back(Files{DialogResult::Ok, "=", "a.S37", "ATZ"});
  docs.OnFileNew();

  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Create New Zefra zsp");
  EXPECT_EQ(ui.fileDialogs[0].initialName, "zefra");
  // New's filter uses bare "*" patterns, unlike the Open dialog's "*.zsp" and "*.*" checked later;
  // the whole string is compared.
  EXPECT_EQ(ui.fileDialogs[0].filter, "Zefra Settings (*.zsp) | * | All Files (*.*) | * ||");
  // The dialog lists the new file's folder: S-record names, letter case ignored in the sort;
  // "NOFILE" begins none of them, so nothing is selected.
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  const UpgradeFilesRequest& shown = dialogs.fileRequests[0];
  // A Veloma request carries no loader list, unlike the Tessin requests further down.
  EXPECT_FALSE(shown.withLoader);
  EXPECT_EQ(shown.firmware.entries, (std::vector<std::string>{"a.S37", "B.s37"}));
  EXPECT_EQ(shown.firmware.selected, -1);
  EXPECT_TRUE(shown.offersAllFiles);
  EXPECT_FALSE(shown.showAllFiles);
  // Four entries: the two S-record files, notes.txt and new.zsp.
  EXPECT_EQ(shown.allFirmware.entries.size(), 4u);  // the new, empty settings file too

  EXPECT_EQ(doc.m_nModemFamily, kFamilyVeloma);
  EXPECT_EQ(doc.m_strFirmwareFile, "a.S37");
  EXPECT_EQ(doc.m_strLoadModuleFile, "NOFILEHERE");
  EXPECT_EQ(doc.m_strUserAtCommand, "ATZ");
  EXPECT_EQ(doc.m_bSettingsLoaded, 1);
  // Zero because New has already written the file.
  EXPECT_EQ(doc.m_bSettingsChanged, 0);  // written
  // The new document offers the modems found here, not the previous document's choice.
  EXPECT_EQ(doc.m_strSelectedModem, "");
  EXPECT_EQ(doc.m_bModemChosen, 0);
  EXPECT_EQ(docs.PathName(), ws.Path("new.zsp"));
  // The title is the file name alone, while the path name is the full path.
  EXPECT_EQ(docs.DocumentTitle(), "new.zsp");
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{ws.Path("new.zsp")}));
  EXPECT_GT(pathChanges, 0);

  // Rereads through the free OpenDocumentFile into a fresh document and app state, so the checks
  // see only what reached the disk; the product name follows from the family chosen.
  CZefraDoc reread;
  AppState builder;
  ASSERT_EQ(OpenDocumentFile(reread, builder, ui, ws.Path("new.zsp")), DocFileResult::Ok);
  EXPECT_EQ(reread.m_strFirmwareFile, "a.S37");
  EXPECT_EQ(reread.m_strProductName, "Veloma");
}

// Both a cancelled family dialog and one that could not be shown undo New. The file it created is
// deleted, and the open document, its settings folder, its path and the current directory stay as
// they were. Only the dialog that could not be shown adds a box.
TEST_F(DocumentCommandsTest, NewWithoutAFamilyPutsTheDocumentBackAndRemovesTheEmptyFile) {
  const struct {
    DialogResult result;
    std::vector<std::string> boxes;
  } cases[] = {
      {DialogResult::Cancel, {}},
      {DialogResult::Unavailable, {"Could not create modem dialog box"}},
  };
  OpenSettings(kFamilyTessin, "a.S37", "B.s37");
  const std::string openPath = docs.PathName();
  const std::string settingsDir = doc.m_szSettingsDir;
  // Gives the sub folder a file, so that New can create sub/new.zsp inside it.
  ws.Write("sub/keep.txt", "");
  for (const auto& c : cases) {
    ui.boxes.clear();
    Choose(ws.Path("sub/new.zsp"));
    dialogs.families.push_back({c.result, kFamilyCalvent});
    docs.OnFileNew();
    EXPECT_EQ(ui.BoxTexts(), c.boxes);
    EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("sub/new.zsp")));
    EXPECT_EQ(doc.m_nModemFamily, kFamilyTessin);
    EXPECT_EQ(doc.m_strLoadModuleFile, "a.S37");
    EXPECT_EQ(doc.m_szSettingsDir, settingsDir);
    EXPECT_EQ(docs.PathName(), openPath);
    // Appending "" adds a trailing separator, so the comparison matches the form m_szSettingsDir
    // keeps.
    EXPECT_EQ((fs::current_path() / "").string(), settingsDir);
  }
  // No upgrade file dialog is ever shown, because the family step ends New first.
  EXPECT_TRUE(dialogs.fileRequests.empty());
}

// The folder does not exist, so creating the file fails before the family dialog. The box names
// only the file, unlike Save's failure below, which gives the full path.
TEST_F(DocumentCommandsTest, NewIntoAFileThatCannotBeWrittenIsTold) {
  Choose(ws.Path("missing-folder/new.zsp"));
  docs.OnFileNew();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not create zsp file new.zsp");
  EXPECT_EQ(ui.boxes[0].caption, "File Write Error");
  EXPECT_EQ(dialogs.familyDialogs, 0);
  EXPECT_EQ(docs.PathName(), "");
}

// Each failed open shows a box and leaves both the path and the recent list as OpenSettings left
// them, with one entry.
TEST_F(DocumentCommandsTest, AFailedOpenKeepsTheDocument) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  const std::string before = docs.PathName();
  const struct {
    std::string name, bytes;
    std::string box;
  } cases[] = {
      {"missing.zsp", "", "Could not open zsp file missing.zsp"},
      {"empty.zsp", "-", ""},       // a box of the reader, whatever it says
      {"garbage.zsp", "not a settings file at all", ""},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    // An empty bytes field means the file is never written, so its path is missing. "-" writes an
    // empty file.
    const std::string path = c.bytes.empty() ? ws.Path(c.name)
                                             : ws.Write(c.name, c.bytes == "-" ? "" : c.bytes);
    Choose(path);
    docs.OnFileOpen();
    // For boxes raised by the reader, only their presence is checked.
    ASSERT_FALSE(ui.boxes.empty()) << c.name;
    if (!c.box.empty()) {
      EXPECT_EQ(ui.boxes[0].text, c.box);
    }
    EXPECT_EQ(docs.PathName(), before) << c.name;
    EXPECT_EQ(recent.Paths().size(), 1u) << c.name;
  }
  // back() is the last case's dialog; all three cases go through the same Open dialog.
  EXPECT_EQ(ui.fileDialogs.back().title, "Open Zefra zsp File");
  EXPECT_EQ(ui.fileDialogs.back().filter,
            "Zefra Settings (*.zsp) | *.zsp | All Files (*.*) | *.* ||");
}

// Save clears the changed flag and leaves the failure flag at 0. Save As then writes to the new
// path, makes it the document's path and puts it first in the recent list.
TEST_F(DocumentCommandsTest, SaveWritesTheNamedFileAndSaveAsNamesANewOne) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  doc.m_strBrandName = "Changed";
  doc.m_bSettingsChanged = 1;
  docs.OnFileSave();
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
  EXPECT_EQ(doc.m_bSaveFailed, 0);

  Choose(ws.Path("copy.zsp"));
  docs.OnFileSaveAs();
  EXPECT_EQ(docs.PathName(), ws.Path("copy.zsp"));
  EXPECT_EQ(recent.Paths().front(), ws.Path("copy.zsp"));
  CZefraDoc reread;
  ASSERT_EQ(OpenDocumentFile(reread, app, ui, ws.Path("copy.zsp")), DocFileResult::Ok);
  EXPECT_EQ(reread.m_strBrandName, "Changed");

  // A save that cannot write: told with the full path, and remembered as failed.
  const std::string gone = (fs::path(ws.Path("gone")) / "x.zsp").string();
  docs.SetPathName(gone, false);
  docs.OnFileSave();
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, "Could not save rsp file " + gone);
  EXPECT_EQ(ui.boxes.back().caption, "File Save Error");
  // The failure is kept on the document as well as shown in a box.
  EXPECT_EQ(doc.m_bSaveFailed, 1);
}

// Answers No, then Yes. Each round shows one YesNo box: No leaves the changed flag set, and Yes
// saves and clears it. The brand differs per round, so the reread shows which save reached the
// disk.
TEST_F(DocumentCommandsTest, TheSaveQuestionSavesOnlyOnYes) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    ui.boxes.clear();
    doc.m_strBrandName = answer == MsgAnswer::Yes ? "Saved" : "Kept";
    doc.m_bSettingsChanged = 1;
    ui.answers.push_back(answer);
    docs.OfferSave("Save current settings?");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Settings Changed");
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(doc.m_bSettingsChanged, answer == MsgAnswer::Yes ? 0 : 1);
  }
  CZefraDoc reread;
  ASSERT_EQ(OpenDocumentFile(reread, app, ui, docs.PathName()), DocFileResult::Ok);
  EXPECT_EQ(reread.m_strBrandName, "Saved");
  // Unchanged settings ask nothing.
  ui.boxes.clear();
  docs.OfferSave("Save current settings?");
  EXPECT_TRUE(ui.boxes.empty());
}

// Index 1 is vanished.zsp, because entries are newest first. Since the settings are changed, the
// save question comes first; it is answered No, and the open then fails and drops that entry.
// Index 3 is out of range and is ignored.
TEST_F(DocumentCommandsTest, ARecentFileThatCannotBeOpenedLeavesTheList) {
  const std::string kept = ws.WriteSettings("kept.zsp", kFamilyVeloma, "NOFILEHERE", "a.S37");
  recent.AddPath(ws.Path("vanished.zsp"));
  recent.AddPath(kept);  // newest first: kept, vanished
  doc.m_bSettingsChanged = 1;
  ui.answers.push_back(MsgAnswer::No);
  docs.OnFileMruFile(1);
  // Only the first box is checked; the open failure's box follows it.
  EXPECT_EQ(ui.boxes.front().text, "Save current settings?");
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{kept}));
  docs.OnFileMruFile(0);
  EXPECT_EQ(docs.PathName(), kept);
  docs.OnFileMruFile(3);  // no such entry: nothing happens
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{kept}));
}

// A drop is ignored while an upgrade is in progress or when the second argument is true. Otherwise
// each dropped file opens in order, so the last one becomes the document and the recent list ends
// newest first.
TEST_F(DocumentCommandsTest, DropsOpenEachFileUnlessARunOrThePreviewHoldsTheWindow) {
  const std::string one = ws.WriteSettings("one.zsp", kFamilyVeloma, "NOFILEHERE", "a.S37");
  const std::string two = ws.WriteSettings("two.zsp", kFamilyTessin, "a.S37", "B.s37");
  doc.m_bUpgradeInProgress = 1;
  docs.OnDropFiles({one}, false);
  EXPECT_EQ(docs.PathName(), "");
  doc.m_bUpgradeInProgress = 0;
  docs.OnDropFiles({one}, true);
  EXPECT_EQ(docs.PathName(), "");
  docs.OnDropFiles({one, two}, false);
  EXPECT_EQ(docs.PathName(), two);
  EXPECT_EQ(doc.m_nModemFamily, kFamilyTessin);
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{two, one}));
}

// With m_bUpgradeExe set, a successful open adds nothing to the recent list.
TEST_F(DocumentCommandsTest, UpgradeModeOpensWithoutJoiningTheRecentFiles) {
  app.m_bUpgradeExe = 1;
  const std::string path = ws.WriteSettings("x.zsp", kFamilyVeloma, "NOFILEHERE", "a.S37");
  docs.OpenDocumentFile(path);
  EXPECT_TRUE(recent.Paths().empty());
}

// The window of a damaged upgrade executable names the executable, not "Untitled".
TEST_F(DocumentCommandsTest, ADamagedUpgradeExecutableNamesItselfInTheTitle) {
  app.m_bUpgradeExe = 1;
  EXPECT_TRUE(docs.OpenDocumentFile(ws.Write("Upgrade Veloma.exe", "MZ no package here")));
  EXPECT_FALSE(ui.boxes.empty());
  EXPECT_EQ(doc.m_bPackageValid, 0);
  EXPECT_EQ(docs.DocumentTitle(), "Upgrade Veloma.exe");
  EXPECT_TRUE(recent.Paths().empty());
}

// Tessin: the loader module and the firmware must be two files.
TEST_F(DocumentCommandsTest, TessinRefusalsBringTheDialogBackWithThePersonsPicks) {
  OpenSettings(kFamilyTessin, "NOFILE", "NOFILE");
  dialogs.files.push_back(Files{DialogResult::Ok, "a.S37", "a.S37", "AT1"});
  dialogs.files.push_back(Files{DialogResult::Ok, "", "B.s37", "AT2"});
  dialogs.files.push_back(Files{DialogResult::Ok, "=", "=", "="});
  dialogs.files.push_back(Files{DialogResult::Ok, "B.s37", "a.S37", "AT3"});
  docs.OnSelectUpgradeFiles();

  EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{
                               "Loader module and firmware file can't be the same!",
                               "No loader module file selected",
                               "No loader module file selected"}));
  ASSERT_EQ(dialogs.fileRequests.size(), 4u);
  // The repeated dialog is filled with both refused picks and the typed AT command.
  const auto& second = dialogs.fileRequests[1];  // after "the same": both picks kept
  EXPECT_EQ(second.loader.entries[second.loader.selected], "a.S37");
  EXPECT_EQ(second.firmware.entries[second.firmware.selected], "a.S37");
  EXPECT_EQ(second.userAtCommand, "AT1");
  const auto& third = dialogs.fileRequests[2];  // no loader picked: none shown as picked
  EXPECT_EQ(third.loader.selected, -1);
  EXPECT_EQ(third.firmware.entries[third.firmware.selected], "B.s37");
  EXPECT_EQ(doc.m_strLoadModuleFile, "B.s37");
  EXPECT_EQ(doc.m_strFirmwareFile, "a.S37");
  EXPECT_EQ(doc.m_strUserAtCommand, "AT3");
  EXPECT_EQ(doc.m_bFilesSelected, 1);
  // The choice changes the document but is not written here, unlike the Initiate Upgrade path at
  // the end.
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
}

// The dialog lists the system's names (UTF-8); the settings keep Windows-1252 text.
TEST_F(DocumentCommandsTest, ChosenNamesAreStoredAsSettingsTextAndALetterItLacksIsRefused) {
  ws.Write("\xC3\xA9t\xC3\xA9.s37", "S0\r\n");  // été.s37
  ws.Write("\xE5\x9B\xBA.s37", "S0\r\n");        // 固.s37
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "\xE9t\xE9.s37");
  dialogs.files.push_back(Files{DialogResult::Ok, "", "\xE5\x9B\xBA.s37", "AT"});
  dialogs.files.push_back(Files{DialogResult::Ok, "", "\xC3\xA9t\xC3\xA9.s37", "AT"});
  docs.OnSelectUpgradeFiles();

  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  const auto& first = dialogs.fileRequests[0];
  ASSERT_GE(first.firmware.selected, 0);
  EXPECT_EQ(first.firmware.entries[first.firmware.selected], "\xC3\xA9t\xC3\xA9.s37");
  const auto& second = dialogs.fileRequests[1];  // the refused pick is kept
  ASSERT_GE(second.firmware.selected, 0);
  EXPECT_EQ(second.firmware.entries[second.firmware.selected], "\xE5\x9B\xBA.s37");
  EXPECT_EQ(ui.BoxTexts(),
            (std::vector<std::string>{"A settings file stores file names as Windows-1252 text, "
                                      "which has no \xE5\x9B\xBA.\nRename \xE5\x9B\xBA.s37, "
                                      "or choose another file."}));
  EXPECT_EQ(doc.m_strFirmwareFile, "\xE9t\xE9.s37");
  EXPECT_EQ(doc.m_bFilesSelected, 1);
}

// Neither a cancelled nor an unavailable dialog changes the firmware or the changed flag; only the
// unavailable one shows a box.
TEST_F(DocumentCommandsTest, ACancelledOrUnshownFileChoiceChangesNothing) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  for (DialogResult r : {DialogResult::Cancel, DialogResult::Unavailable}) {
    ui.boxes.clear();
    dialogs.files.push_back(Files{r, "=", "B.s37", "X"});
    docs.OnSelectUpgradeFiles();
    EXPECT_EQ(doc.m_strFirmwareFile, "a.S37");
    EXPECT_EQ(doc.m_bSettingsChanged, 0);
    EXPECT_EQ(ui.BoxTexts(), r == DialogResult::Unavailable
                                 ? std::vector<std::string>{"Could not create firmware select "
                                                            "dialog box"}
                                 : std::vector<std::string>{});
  }
}

// UpgradeFilesRequestFor receives only names. "A.s" and "b" begin a.S37 and B.s37, at indices 0
// and 1 of the case-blind sorted list. "NOFILE" and "zz.s37" begin no entry. notes.txt is no
// S-record name, so the all-files list is shown with it selected.
TEST_F(DocumentCommandsTest, AStoredNameSelectsOnlyTheEntryItBegins) {
  const struct {
    bool withLoader;
    std::string loader, firmware;
    int loaderSelected, firmwareSelected;
    bool showAll;
  } cases[] = {
      {true, "", "", -1, -1, false},         // nothing stored: nothing shown as picked
      {true, "A.s", "b", 0, 1, false},       // a case-blind prefix picks the entry
      {true, "NOFILE", "zz.s37", -1, -1, false},
      {false, "", "notes.txt", -1, -1, true},  // no S-record name: all files shown
  };
  // The listings come from the current directory, so the workspace is made current first.
  fs::current_path(ws.Dir());
  for (const auto& c : cases) {
    const UpgradeFilesRequest r =
        UpgradeFilesRequestFor(c.withLoader, false, c.loader, c.firmware, "");
    EXPECT_EQ(r.loader.selected, c.loaderSelected) << c.loader;
    EXPECT_EQ(r.firmware.selected, c.firmwareSelected) << c.firmware;
    EXPECT_EQ(r.showAllFiles, c.showAll) << c.firmware;
    if (c.showAll) {
      EXPECT_EQ(r.allFirmware.entries[r.allFirmware.selected], c.firmware);
    }
  }
  // Upgrade mode shows the stored names alone.
  const UpgradeFilesRequest exe = UpgradeFilesRequestFor(true, true, "l.s37", "f.s37", "AT");
  EXPECT_EQ(exe.loader.entries, (std::vector<std::string>{"l.s37"}));
  EXPECT_EQ(exe.firmware.selected, 0);
  EXPECT_FALSE(exe.offersAllFiles);
}

// Names must match whole and with letter case ignored. "?" stands for exactly one character and
// "*" for any run, even an empty one. "*.*" needs a dot, so "noext" fails.
TEST(WildcardTest, MatchesAsTheFileDialogsDo) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.s37", "FW.S37", true}, {"*.s37", "fw.s37.bak", false}, {"*.s37", ".s37", true},
      {"*", "", true},           {"a?c", "abc", true},           {"a?c", "ac", false},
      {"*a*b", "xaab", true},    {"*a*b", "xaba", false},        {"*.*", "noext", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Options pressed inside the file dialog go into the document as soon as that dialog returns Ok,
// even though the file dialog is then cancelled. The Options dialog is shown with the document's
// product name.
TEST_F(DocumentCommandsTest, OptionsGoIntoTheDocumentAtOnceAndStayAfterACancelledFileChoice) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  dialogs.options.push_back({DialogResult::Ok, [](OptionsTexts& t) {
                               t.m_strBrandName = "Brand";
                               t.m_strResponse1 = "OK\r\nCONNECT";
                               t.m_bUpgradeAllRackModems = 1;
                             }});
  Files cancelAfterOptions{DialogResult::Cancel};
  cancelAfterOptions.pressOptions = true;
  dialogs.files.push_back(cancelAfterOptions);
  docs.OnSelectUpgradeFiles();
  ASSERT_EQ(dialogs.optionsShown.size(), 1u);
  EXPECT_EQ(dialogs.optionsShown[0].m_strProductName, "Veloma");
  EXPECT_EQ(doc.m_strBrandName, "Brand");
  EXPECT_EQ(doc.m_strResponse1, "OK\r\nCONNECT");
  EXPECT_EQ(doc.m_bUpgradeAllRackModems, 1);
  EXPECT_EQ(doc.m_bSettingsChanged, 1);
  EXPECT_EQ(doc.m_bFilesSelected, 1);  // from the file that was read, not from this choice
}

// Cancel, an unavailable dialog and an 81-character brand over the 80 limit all make OnOptions
// return false. Each leaves the brand read from the settings file and the changed flag at 0.
TEST_F(DocumentCommandsTest, OptionsCancelledUnshownOrOverLongChangeNothing) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "a.S37");
  const struct {
    DialogResult result;
    std::string brand;
    std::vector<std::string> boxes;
  } cases[] = {
      {DialogResult::Cancel, "X", {}},
      {DialogResult::Unavailable, "X", {"Could not create Options dialog box"}},
      {DialogResult::Ok, std::string(81, 'b'), {"Please enter no more than 80 characters."}},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    const std::string brand = c.brand;
    dialogs.options.push_back({c.result, [brand](OptionsTexts& t) { t.m_strBrandName = brand; }});
    EXPECT_FALSE(docs.OnOptions());
    EXPECT_EQ(doc.m_strBrandName, "Korvo");
    EXPECT_EQ(doc.m_bSettingsChanged, 0);
    EXPECT_EQ(ui.BoxTexts(), c.boxes);
  }
}

// Default texts pass, a 15-character revision passes, and the multi-line message has no limit.
// With both the 31-character phone and the 16-character revision present, the phone's field is
// returned, with limit 30.
TEST(OptionsFieldsTest, LimitsAreCheckedFieldByField) {
  OptionsTexts t;
  EXPECT_EQ(OptionsFieldOverLimit(t), nullptr);
  t.m_strFirmwareRevision = std::string(15, 'r');
  t.m_strUpgradeMessage = std::string(5000, 'm');  // multi-line texts have no limit
  EXPECT_EQ(OptionsFieldOverLimit(t), nullptr);
  t.m_strSupportPhone = std::string(31, 'p');
  t.m_strFirmwareRevision += "r";
  const OptionsField* over = OptionsFieldOverLimit(t);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->id, 1020);
  EXPECT_EQ(OptionsLimitMessage(over->limit), "Please enter no more than 30 characters.");
}

// With no files selected and modems detected, Initiate Upgrade asks for the files through the
// document commands' dialog. It then starts the upgrade, clears runPosted and saves in builder
// mode, which the reread of B.s37 confirms.
TEST_F(DocumentCommandsTest, InitiateUpgradeAsksForTheImagesThroughTheDocumentCommands) {
  OpenSettings(kFamilyVeloma, "NOFILEHERE", "NOFILE");
  doc.m_bFilesSelected = 0;
  doc.m_bModemsDetected = 1;
  int runPosted = 1;
  UpgradeCommands upgrade(engine, runPosted, docs.InitiateHooksWith(nullptr, nullptr));
  dialogs.files.push_back(Files{DialogResult::Ok, "=", "B.s37", "="});
  upgrade.OnInitiateUpgrade(docs.TitleBytes());
  EXPECT_EQ(doc.m_bUpgradeInProgress, 1);
  EXPECT_EQ(runPosted, 0);
  // Chosen and saved in builder mode.
  EXPECT_EQ(doc.m_bSettingsChanged, 0);
  CZefraDoc reread;
  ASSERT_EQ(OpenDocumentFile(reread, app, ui, docs.PathName()), DocFileResult::Ok);
  EXPECT_EQ(reread.m_strFirmwareFile, "B.s37");
}

}  // namespace
}  // namespace zefra::test
