#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/ZefraVersion.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/WindowProgramStandIn.h"
#include "package/BuildExecutable.h"
#include "package/RecordDefaults.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;

// The binary's path comes from the build directory the tests were configured with.
const std::string kCli = std::string(ZEFRA_BINARY_DIR) + "/src/cli/zefra-cli";

struct CliRun {
  int exit = -1;
  std::string out, err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  // Quotes for sh: a single quote closes, is escaped, and reopens, so it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class BuildExtractCommandTest : public ::testing::Test {
 protected:
  PackageWorkspace ws;
  // The tests compare extracted and built bytes against these two strings.
  std::string module = MakeSRecords(25, 3, "\r\n", false);
  std::string firmware = MakeSRecords(300, 4, "\n", false);
  // A program part must be the window program; the stand-in carries its mark.
  std::string program = PackageWorkspace::Read(WindowProgramStandIn());

  void SetUp() override {
    // Written executable, as the program part of a build and as a file the built output is run
    // from.
    ws.Write("proj/zefra", program, 0755);
    ws.Write("proj/loader.s37", module);
    ws.Write("proj/fw.s37", firmware);
    fs::create_directory(ws.Path("out"));
  }

  // Runs zefra-cli in a directory of the workspace.
  CliRun Cli(const std::string& args, const std::string& cwd = "") {
    return Shell(Quote(kCli) + " " + args, cwd);
  }

  CliRun Shell(const std::string& command, const std::string& cwd = "") {
    // An empty cwd runs in the workspace root.
    const std::string dir = cwd.empty() ? ws.Dir() : ws.Path(cwd);
    const std::string cmd = "cd " + Quote(dir) + " && " + command + " >" +
                            Quote(ws.Path("stdout.txt")) + " 2>" + Quote(ws.Path("stderr.txt"));
    CliRun r;
    int status = std::system(cmd.c_str());
    // A command killed by a signal reports -1.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = PackageWorkspace::Read(ws.Path("stdout.txt"));
    r.err = PackageWorkspace::Read(ws.Path("stderr.txt"));
    return r;
  }
};

TEST_F(BuildExtractCommandTest, BuildWritesTheDefaultNameBesideTheSettings) {
  ws.WriteSettings("proj/Update.zsp", kFamilyTessin, "loader.s37", "fw.s37");
  // The second settings file has no module and another family; it is built from inside proj below.
  ws.WriteSettings("proj/zefra.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");

  CliRun r = Cli("build proj/Update.zsp");
  EXPECT_EQ(r.exit, 0) << r.err;
  // The progress line goes to standard error, and only the output path goes to standard output.
  EXPECT_EQ(r.err, "Build Executable: Create executable file " + ws.Path("proj/update.exe") + "\n");
  // The default output is the settings' base name lowercased with .exe, beside the settings file.
  EXPECT_EQ(r.out, ws.Path("proj/update.exe") + "\n");
  const std::string built = PackageWorkspace::Read(ws.Path("proj/update.exe"));
  // The 25 bytes starting 29 from the end must equal the fixed marker built here.
  EXPECT_EQ(built.substr(built.size() - 29, 25), std::string(5, '\x02') + char(19) + "ZEFRA_EXE_FILE_GOOD");

  // The executable reads back as a package with the pieces where the layout puts them.
  r = Cli("inspect --json proj/update.exe");
  ASSERT_EQ(r.exit, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["kind"], "package");
  EXPECT_EQ(json["fields"]["m_strFirmwareFile"], "fw.s37");
  const auto& pkg = json["package"];
  EXPECT_EQ(pkg["m_bPackageValid"], 1);
  // The sizes recorded in the package equal the input files' sizes.
  EXPECT_EQ(pkg["m_nExeSize"], program.size());
  EXPECT_EQ(pkg["m_nLoadModuleSize"], module.size());
  EXPECT_EQ(pkg["m_nFirmwareSize"], firmware.size());
  const uint64_t fwOffset = pkg["firmwareOffset"];
  EXPECT_EQ(built.substr(fwOffset, firmware.size()), firmware);
  // The firmware is followed by exactly 36 + 29 more bytes and then the file ends.
  EXPECT_EQ(built.size(), fwOffset + firmware.size() + 36 + 29);

  r = Cli("build zefra.zsp", "proj");
  EXPECT_EQ(r.exit, 0) << r.err;
  // Settings named zefra.zsp give upgrade.exe rather than their own base name.
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("proj/upgrade.exe")));
}

// The built file still runs: the package behind the program does not disturb it.
TEST_F(BuildExtractCommandTest, BuiltFileRunsAndNamesAreTakenFromTheCommandLine) {
  ws.WriteSettings("proj/u.zsp", kFamilyPramond, "NOFILEHERE", "fw.s37");
  // Both the output name and the program part are taken from the command line.
  CliRun r = Cli("build proj/u.zsp -o out/Pramond.exe --program " + Quote(WindowProgramStandIn()));
  ASSERT_EQ(r.exit, 0) << r.err;
  // One name for the output everywhere: the file written.
  EXPECT_EQ(r.err, "Build Executable: Create executable file " + ws.Path("out/Pramond.exe") + "\n");
  EXPECT_EQ(r.out, ws.Path("out/Pramond.exe") + "\n");

  const std::string exe = ws.Path("out/Pramond.exe");
  // The output begins with the program bytes unchanged, so it still runs and exits 0 below.
  EXPECT_EQ(PackageWorkspace::Read(exe).substr(0, program.size()), program);
  r = Shell(Quote(exe));
  EXPECT_EQ(r.exit, 0);
}

// Where the system has no /proc (a container, a chroot), the window program is known all the
// same: a build does not ask the running system what this program is.
TEST_F(BuildExtractCommandTest, BuildWithoutProcTakesTheWindowProgram) {
  ws.WriteSettings("proj/u.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");
  // A new user and mount namespace mounts an empty tmpfs over /proc, then execs the given command
  // with its arguments.
  const std::string hideProc = "unshare -rm sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"' ";
  // Skipped where namespaces cannot be made, since /proc could not be hidden.
  if (Shell(hideProc + "test ! -e /proc/self").exit != 0)
    GTEST_SKIP() << "no mount namespace here (unshare -rm) to hide /proc in";
  CliRun r = Shell(hideProc + Quote(kCli) + " build proj/u.zsp -o out/u.exe --program " +
                   Quote(WindowProgramStandIn()));
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "Build Executable: Create executable file " + ws.Path("out/u.exe") + "\n");
}

TEST_F(BuildExtractCommandTest, BuildRefusalsAreToldAndWriteNothing) {
  ws.WriteSettings("proj/u.zsp", kFamilyTessin, "loader.s37", "fw.s37");
  // This build supplies an upgrade executable for the program-part case below.
  ASSERT_EQ(Cli("build proj/u.zsp -o proj/built.exe").exit, 0);
  ws.WriteSettings("proj/nofiles.zsp", kFamilyTessin, "NOFILE", "fw.s37");
  struct Case {
    std::string args;
    std::string err;
  } cases[] = {
      {"build proj/nofiles.zsp", "User Error: No firmware files selected\n"},
      {"build proj/u.zsp -o out/ZEFRA.exe",
       "File Write Error: Could not create executable file " + ws.Path("out/ZEFRA.exe") +
           "\nZefra.exe is a reserved name!\n"},
      {"build proj/u.zsp --program missing/zefra",
       "zefra-cli: no program part: " + ws.Path("missing/zefra") +
           " does not exist; give the builder program with --program FILE\n"},
      {"build proj/u.zsp --program proj/fw.s37",
       "zefra-cli: the program part " + ws.Path("proj/fw.s37") +
           " is an S-record image, not the Zefra window program; give the builder program "
           "with --program FILE\n"},
      {"build proj/u.zsp --program proj/u.zsp",
       "zefra-cli: the program part " + ws.Path("proj/u.zsp") +
           " is a settings file, not the Zefra window program; give the builder program "
           "with --program FILE\n"},
      // A program that starts and does no upgrade, zefra-cli included.
      {"build proj/u.zsp --program /bin/ls",
       "zefra-cli: the program part /bin/ls is another program, not the Zefra window program; "
       "give the builder program with --program FILE\n"},
      {"build proj/u.zsp --program " + Quote(kCli),
       "zefra-cli: the program part " + kCli + " is another program, not the Zefra window "
       "program; give the builder program with --program FILE\n"},
      {"build proj/u.zsp --program proj/built.exe",
       "zefra-cli: the program part " + ws.Path("proj/built.exe") + " is an upgrade executable, "
       "not the Zefra window program; give the builder program with --program FILE\n"},
      {"build proj/u.zsp -o nodir/x.exe",
       "zefra-cli: cannot write " + ws.Path("nodir/x.exe") + ": the folder " + ws.Path("nodir") +
           " does not exist\n"},
      {"build proj/missing.zsp", ""},
  };
  for (const Case& c : cases) {
    CliRun r = Cli(c.args);
    EXPECT_EQ(r.exit, 1) << c.args;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err) << c.args;
    }
    EXPECT_FALSE(r.err.empty());
  }
  // Without --program the default program part is zefra beside the settings, and its absence gets
  // its own advice.
  fs::remove(ws.Path("proj/zefra"));
  CliRun r = Cli("build proj/u.zsp");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "zefra-cli: no program part: " + ws.Path("proj/zefra") +
                       " does not exist; put the builder program \"zefra\" beside the settings "
                       "file, or give one with --program FILE\n");
  // No refused build left a file behind.
  EXPECT_TRUE(fs::is_empty(ws.Path("out")));
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("proj/u.exe")));
}

// A build never writes over what it reads, by whatever name the output leads there; a default
// output (not named by the person) replaces no file without --force, as extract's do not.
TEST_F(BuildExtractCommandTest, BuildWritesOverNoInputAndNoDefaultOutputWithoutForce) {
  ws.WriteSettings("proj/A.zsp", kFamilyTessin, "loader.s37", "fw.s37");
  const std::string zsp = PackageWorkspace::Read(ws.Path("proj/A.zsp"));
  // A symlink in out leads back to the firmware, so the output name differs from the input name.
  fs::create_symlink("../proj/fw.s37", ws.Path("out/fw-link"));
  const struct {
    std::string output;
    const char* input;
  } cases[] = {
      {"proj/fw.s37", "firmware"},
      {"proj/A.zsp", "settings file"},
      {"proj/../proj/loader.s37", "loader module"},
      {"out/fw-link", "firmware"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    CliRun r = Cli("build proj/A.zsp -o " + c.output);
    EXPECT_EQ(r.exit, 1);
    const std::string name = fs::path(c.output).filename().string();
    // The message names the output by the base name as given, so the symlink case reads fw-link is
    // the firmware.
    EXPECT_EQ(r.err, "File Write Error: Could not create executable file " + ws.Path(c.output) +
                         "\n" + name + " is the " + c.input +
                         " of this build; choose another name for the executable.\n");
  }
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("proj/fw.s37")), firmware);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("proj/loader.s37")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("proj/A.zsp")), zsp);
  ws.Write("other/builder", program, 0755);
  CliRun r = Cli("build proj/A.zsp --program other/builder -o other/builder");
  EXPECT_EQ(r.exit, 1);
  // The program part is an input too, and cannot be the output.
  EXPECT_NE(r.err.find("builder is the program part of this build"), std::string::npos) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("other/builder")), program);

  // A.zsp defaults to a.exe; a file already there is kept without --force.
  ws.Write("proj/a.exe", "an earlier build");
  r = Cli("build proj/A.zsp");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "zefra-cli: " + ws.Path("proj/a.exe") +
                       " exists; give --force to replace it, or another name with -o OUTPUT\n");
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("proj/a.exe")), "an earlier build");
  r = Cli("build proj/A.zsp --force");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(PackageWorkspace::Read(ws.Path("proj/a.exe")), "an earlier build");
}

// A package whose blocks are not where its sizes put them (here: cut at the front) is damaged;
// extract writes nothing and upgrade blames the package, not an image inside it.
TEST_F(BuildExtractCommandTest, AShiftedPackageIsDamagedForExtractAndUpgrade) {
  ws.WriteSettings("proj/u.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");
  ASSERT_EQ(Cli("build proj/u.zsp").exit, 0);
  // The first 10 bytes are cut, so every block lies 10 bytes from where the sizes put it.
  ws.Write("proj/cut.exe", PackageWorkspace::Read(ws.Path("proj/u.exe")).substr(10), 0755);

  CliRun r = Cli("extract ../proj/cut.exe", "out");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "Zefra: Corrupt or bad executable file\n"
                   "zefra-cli: ../proj/cut.exe holds a damaged upgrade package\n");
  // Extraction fails before writing either piece.
  EXPECT_TRUE(fs::is_empty(ws.Path("out")));

  r = Cli("upgrade proj/cut.exe --yes");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "Zefra: Corrupt or bad executable file\n"
                   "zefra-cli: proj/cut.exe holds a damaged upgrade package\n");
}

TEST_F(BuildExtractCommandTest, ExtractWritesTheStoredBaseNamesInTheCurrentDirectory) {
  ws.Write("mods/loader.s37", module);
  // The module is named through a parent folder, but extract writes only its base name into the
  // current folder.
  ws.WriteSettings("proj/u.zsp", kFamilyTessin, "../mods/loader.s37", "fw.s37");
  ASSERT_EQ(Cli("build proj/u.zsp").exit, 0);

  CliRun r = Cli("extract ../proj/u.exe", "out");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/loader.s37")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/fw.s37")), firmware);
  EXPECT_EQ(r.err, "File Extraction: File Extraction Completed\n");
  // Only the two pieces are written, nothing else.
  EXPECT_EQ(std::distance(fs::directory_iterator(ws.Path("out")), fs::directory_iterator()), 2)
      << "nothing but the two pieces";

  // Explicit names replace both base names, relative to the workspace root.
  r = Cli("extract proj/u.exe --module out/m.txt --firmware out/f.txt");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/m.txt")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/f.txt")), firmware);
}

TEST_F(BuildExtractCommandTest, ExtractFromAFileWithoutPackageFails) {
  CliRun r = Cli("extract proj/zefra", "");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "Zefra: Corrupt EXE file\nzefra-cli: proj/zefra holds no upgrade package\n");
  EXPECT_TRUE(fs::is_empty(ws.Path("out")));

  r = Cli("extract proj/none.exe");
  EXPECT_EQ(r.exit, 1);
  // A file that is missing is named without its extension in the message.
  EXPECT_EQ(r.err, "File Open Error: Could not open EXE file none\n");
}

TEST_F(BuildExtractCommandTest, ExtractFromASettingsFileSaysWhatItIs) {
  ws.WriteSettings("proj/my.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");
  CliRun r = Cli("extract proj/my.zsp");
  EXPECT_EQ(r.exit, 1);
  // A settings file gets the same first line plus a note saying what it is.
  EXPECT_EQ(r.err, "Zefra: Corrupt EXE file\n"
                   "zefra-cli: proj/my.zsp holds no upgrade package (it is a Zefra settings file)\n");
}

// Two outputs of one name would leave only the second: refused before anything is written.
TEST_F(BuildExtractCommandTest, ExtractNeverLetsOneOutputReplaceAnother) {
  ws.Write("a/img.s37", module);
  ws.Write("b/img.s37", firmware);
  // Module and firmware share the base name img.s37, so their default outputs clash.
  ws.WriteSettings("proj/same.zsp", kFamilyTessin, "../a/img.s37", "../b/img.s37");
  ASSERT_EQ(Cli("build proj/same.zsp").exit, 0);

  struct Case {
    std::string args;
    std::string clash;
  } cases[] = {
      {"extract ../proj/same.exe", ws.Path("out/img.s37")},
      {"extract ../proj/same.exe --module x.s37 --firmware ./x.s37", ws.Path("out/x.s37")},
      // The name as given, made absolute: ".." is the system's to resolve.
      {"extract ../proj/same.exe --firmware ../out/loader.s37 --module loader.s37",
       ws.Path("out/../out/loader.s37")},
  };
  for (const Case& c : cases) {
    CliRun r = Cli(c.args, "out");
    EXPECT_EQ(r.exit, 1) << c.args;
    EXPECT_EQ(r.err, "zefra-cli: the loader module and the firmware would both be written to " +
                         c.clash +
                         "; give one of them another name with --module FILE or --firmware FILE\n");
    // The clash is found before anything is written.
    EXPECT_TRUE(fs::is_empty(ws.Path("out")));
  }
  // Renaming the module alone is enough; the firmware keeps its default name.
  CliRun r = Cli("extract ../proj/same.exe --module m.s37", "out");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/m.s37")), module);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/img.s37")), firmware);

  // An output may not be the executable being read.
  r = Cli("extract proj/same.exe --firmware proj/same.exe --module m.s37", "");
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("the upgrade executable it is read from"), std::string::npos) << r.err;
}

// A default name is the package's choice, not the person's: it replaces nothing without
// --force. A name given on the command line is replaced.
TEST_F(BuildExtractCommandTest, ExtractDefaultsReplaceNoFileWithoutForce) {
  ws.WriteSettings("proj/u.zsp", kFamilyTessin, "loader.s37", "fw.s37");
  ASSERT_EQ(Cli("build proj/u.zsp").exit, 0);
  ws.Write("out/fw.s37", "a different fw.s37");

  CliRun r = Cli("extract ../proj/u.exe", "out");
  // The firmware's default name clashes with an existing file, so nothing is written, not even the
  // loader.
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "zefra-cli: " + ws.Path("out/fw.s37") +
                       " exists; give --force to replace it, or another name for the firmware "
                       "with --firmware FILE\n");
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/fw.s37")), "a different fw.s37");
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("out/loader.s37")));

  // A name given on the command line replaces the existing file without --force.
  r = Cli("extract ../proj/u.exe --firmware fw.s37", "out");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/fw.s37")), firmware);

  ws.Write("out/fw.s37", "a different fw.s37");
  // With --force, the default names replace existing files too.
  r = Cli("extract ../proj/u.exe --force", "out");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/fw.s37")), firmware);
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("out/loader.s37")), module);
}

}  // namespace
}  // namespace zefra::test
