/*
 * Registers the extract command, which reads an upgrade executable and writes its loader module
 * and firmware back out as separate files. The CLI11 setup fills an ExtractOptions object that it
 * shares with the runner it returns, so RunExtract sees the parsed values. RunExtract loads the
 * package into a CZefraDoc through the console front end and derives the output paths.
 * CheckOutputs then refuses unsafe targets before anything is written, and ExtractPieces writes
 * the pieces. Failures are told on the error stream and end in kExitFailed.
 */
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <vector>

#include "CliCommand.h"
#include "core/Platform.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "FileKind.h"
#include "core/FrontEnd.h"
#include "core/InputFile.h"
#include "package/Archive.h"
#include "package/ExtractSources.h"
#include "package/FileNames.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

namespace fs = std::filesystem;

// An empty module or firmware name means the default name stored in the package; force only lets
// those default names replace existing files.
struct ExtractOptions {
  std::string upgrade;
  std::string module;
  std::string firmware;
  bool force = false;
};

// Where the pieces go, checked before anything is written: no output may replace the other
// one or the executable being read, and a default name (chosen by the package, not by the
// person) replaces no file without --force. False when told why.
bool CheckOutputs(const ExtractOptions& opt, const std::string& upgrade, bool withModule,
                  const std::string& module, const std::string& firmware) {
  // This is checked first: when both targets are one file, the second write would replace the
  // first piece.
  if (withModule && SameFile(module, firmware)) {
    TellError("the loader module and the firmware would both be written to " + firmware +
              "; give one of them another name with --module FILE or --firmware FILE");
    return false;
  }
  struct Output {
    const std::string& path;
    bool chosen;
    const char* piece;
    const char* option;
  };
  std::vector<Output> outputs;
  if (withModule) outputs.push_back({module, !opt.module.empty(), "loader module", "--module"});
  outputs.push_back({firmware, !opt.firmware.empty(), "firmware", "--firmware"});
  for (const Output& o : outputs) {
    if (SameFile(o.path, upgrade)) {
      TellError(std::string("the ") + o.piece + " would be written over " + upgrade +
                ", the upgrade executable it is read from; give it another name with " +
                o.option + " FILE");
      return false;
    }
    std::error_code ec;
    // symlink_status makes a link, even a dangling one, count as an existing file; when the status
    // cannot be read, the name counts as free. A name the person gave replaces a file without
    // --force.
    if (!o.chosen && !opt.force && fs::exists(fs::symlink_status(platform::PathFromUtf8(o.path), ec))) {
      TellError(o.path + " exists; give --force to replace it, or another name for the " +
                o.piece + " with " + o.option + " FILE");
      return false;
    }
  }
  return true;
}

int RunExtract(const ExtractOptions& opt) {
  const std::string upgrade = AbsolutePath(opt.upgrade);
  CZefraDoc doc;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  std::string programFile;
  {
    Archive ar(upgrade, Archive::Mode::Load);
    if (!ar.IsOpen()) {
      ui.MessageBox("Could not open EXE file " + FileTitleOf(upgrade), kCaptionFileOpenError,
                    MsgButtons::Ok, MsgIcon::Exclamation);
      if (ar.OpenErrno() == kNotRegularFile) TellError(opt.upgrade + " is not a regular file");
      return kExitFailed;
    }
    programFile = ar.GetFilePath();
    ReadOtherExecutable(doc, ui, ar);
    if (doc.m_bExtractFailed) {
      TellFileKind(opt.upgrade, upgrade, FileUse::Package);
      return kExitFailed;
    }
  }
  // The names read from the package become the document's current module and firmware names before
  // the default output names are derived from the document.
  doc.m_strLoadModuleFile = doc.m_strOtherLoadModuleFile;
  doc.m_strFirmwareFile = doc.m_strOtherFirmwareFile;
  // By default the pieces land in the current directory under the base names stored in the
  // package.
  const bool withModule = doc.m_bLoadModuleBlock != 0;  // as ExtractPieces decides
  const std::string module =
      AbsolutePath(opt.module.empty() ? DefaultModuleOutputName(doc) : opt.module);
  const std::string firmware =
      AbsolutePath(opt.firmware.empty() ? DefaultFirmwareOutputName(doc) : opt.firmware);
  if (!CheckOutputs(opt, upgrade, withModule, module, firmware)) return kExitFailed;
  if (!ExtractPieces(doc, ui, programFile, module, firmware)) return kExitFailed;
  // Only the written paths go to standard output, module first, one per line, so a script can pick
  // them up; everything else goes to the error stream.
  if (withModule) std::cout << module << '\n';
  std::cout << firmware << '\n';
  return kExitOk;
}

Registrar reg{{"extract", [](CLI::App& app) {
                 auto opt = std::make_shared<ExtractOptions>();
                 app.description(
                     "Write the loader module and the firmware of an upgrade executable back "
                     "out as files, byte for byte");
                 app.add_option("UPGRADE", opt->upgrade, "Upgrade executable")->required();
                 app.add_option("--module", opt->module,
                                "Output for the loader module (default: its stored base name "
                                "in the current directory, which must not exist yet)")
                     ->type_name("FILE");
                 app.add_option("--firmware", opt->firmware,
                                "Output for the firmware (default: its stored base name in the "
                                "current directory)")
                     ->type_name("FILE");
                 app.add_flag("--force", opt->force,
                              "let the default outputs replace files of the same name");
                 // The runner holds the shared options that CLI11 fills while parsing, so they are
                 // set by the time it is called.
                 return [opt]() { return RunExtract(*opt); };
               }}};

}  // namespace
}  // namespace zefra::cli
