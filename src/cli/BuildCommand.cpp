#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "package/BuildExecutable.h"
#include "package/DocumentFile.h"
#include "package/FileNames.h"
#include "package/ZefraDoc.h"
#include "run/AppState.h"

namespace zefra::cli {
namespace {

namespace fs = std::filesystem;

struct BuildOptions {
  std::string settings;
  std::string output;
  std::string program;
};

std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

int RunBuild(const BuildOptions& opt) {
  // Names on the command line are relative to where the command was given; reading the
  // settings makes their directory the current one.
  const std::string settings = Absolute(opt.settings);
  const std::string output = opt.output.empty() ? "" : Absolute(opt.output);
  const std::string program = opt.program.empty() ? kBuilderProgramName : Absolute(opt.program);

  CZefraDoc doc;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  AppState app;  // the builder
  if (OpenDocumentFile(doc, app, ui, settings) != DocFileResult::Ok) return kExitFailed;
  if (!CheckFirmwareFilesSelected(doc, ui)) return kExitFailed;

  const std::string name = DefaultExecutableName(doc, FileNameOf(settings));
  const std::string target =
      output.empty() ? (fs::path(settings).parent_path() / (name + ".exe")).string() : output;
  if (!BuildExecutableTo(doc, ui, settings, target, program)) return kExitFailed;
  std::cout << target << '\n';
  return kExitOk;
}

Registrar reg{{"build", [](CLI::App& app) {
                 auto opt = std::make_shared<BuildOptions>();
                 app.description(
                     "Build an upgrade executable from a settings file: the builder program, "
                     "the settings, the loader module (Tessin) and the firmware");
                 app.add_option("settings", opt->settings, "Settings file (.zsp)")->required();
                 app.add_option("-o,--output", opt->output,
                                "Upgrade executable to write (default: the settings title + "
                                "\".exe\" beside the settings file)");
                 app.add_option("--program", opt->program,
                                std::string("Program part (default: \"") + kBuilderProgramName +
                                    "\" beside the settings file)");
                 return [opt]() { return RunBuild(*opt); };
               }}};

}  // namespace
}  // namespace zefra::cli
