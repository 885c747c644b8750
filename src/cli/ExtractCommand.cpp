#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "package/Archive.h"
#include "package/ExtractSources.h"
#include "package/FileNames.h"
#include "package/ZefraDoc.h"
#include "run/FrontEnd.h"

namespace zefra::cli {
namespace {

namespace fs = std::filesystem;

struct ExtractOptions {
  std::string upgrade;
  std::string module;
  std::string firmware;
};

int RunExtract(const ExtractOptions& opt) {
  CZefraDoc doc;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  std::string programFile;
  {
    Archive ar(opt.upgrade, Archive::Mode::Load);
    if (!ar.IsOpen()) {
      ui.MessageBox("Could not open EXE file " + FileTitleOf(opt.upgrade), kCaptionFileOpenError,
                    MsgButtons::Ok, MsgIcon::Exclamation);
      return kExitFailed;
    }
    programFile = ar.GetFilePath();
    ReadOtherExecutable(doc, ui, ar);
    if (doc.m_bExtractFailed) return kExitFailed;
  }
  doc.m_strLoadModuleFile = doc.m_strOtherLoadModuleFile;
  doc.m_strFirmwareFile = doc.m_strOtherFirmwareFile;
  // By default the pieces land in the current directory under the base names stored in the
  // package.
  const std::string module = opt.module.empty() ? DefaultModuleOutputName(doc) : opt.module;
  const std::string firmware = opt.firmware.empty() ? DefaultFirmwareOutputName(doc) : opt.firmware;
  if (!ExtractPieces(doc, ui, programFile, module, firmware)) return kExitFailed;
  if (doc.m_bLoadModuleBlock) std::cout << fs::absolute(module).string() << '\n';
  std::cout << fs::absolute(firmware).string() << '\n';
  return kExitOk;
}

Registrar reg{{"extract", [](CLI::App& app) {
                 auto opt = std::make_shared<ExtractOptions>();
                 app.description(
                     "Write the loader module and the firmware of an upgrade executable back "
                     "out as files, byte for byte");
                 app.add_option("upgrade", opt->upgrade, "Upgrade executable")->required();
                 app.add_option("--module", opt->module,
                                "Output for the loader module (default: its stored base name "
                                "in the current directory)");
                 app.add_option("--firmware", opt->firmware,
                                "Output for the firmware (default: its stored base name in the "
                                "current directory)");
                 return [opt]() { return RunExtract(*opt); };
               }}};

}  // namespace
}  // namespace zefra::cli
