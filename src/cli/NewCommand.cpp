// zefra-cli new FILE --family NAME: a version 7 settings file with the family's New defaults.
#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "CliCommand.h"
#include "core/Platform.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "core/AppState.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

// The keys are lower case; New lowers the given name before the lookup.
const std::map<std::string, int> kFamilies = {{"tessin", kFamilyTessin},
                                              {"veloma", kFamilyVeloma},
                                              {"calvent", kFamilyCalvent},
                                              {"pccard", kFamilyPcCard},
                                              {"pramond", kFamilyPramond}};

struct Options {
  std::string file;
  std::string family;
  bool force = false;
};

int New(const Options& o) {
  std::string name = o.family;
  // Lowering the name makes "Tessin" and "TESSIN" match as well.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto family = kFamilies.find(name);
  if (family == kFamilies.end()) {
    TellError("unknown family " + o.family + " (tessin, veloma, calvent, pccard or pramond)");
    return kExitUsage;
  }
  const std::string path = AbsolutePath(o.file);
  std::error_code ec;
  // symlink_status makes a link that points nowhere count as existing too. With the error_code
  // overload, a failing check does not throw.
  if (!o.force && std::filesystem::exists(std::filesystem::symlink_status(platform::PathFromUtf8(path), ec))) {
    TellError(path + " exists; give --force to replace it");
    return kExitFailed;
  }
  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  // The family's defaults fill the fresh record before anything is written. The save's result
  // alone decides whether the exit is kExitOk or kExitFailed.
  ApplyNewDefaults(doc, family->second);
  return SaveDocumentFile(doc, app, ui, path) == DocFileResult::Ok ? kExitOk : kExitFailed;
}

// Registers "new". Both FILE and --family are required, so New runs only with both present.
Registrar reg{{"new", [](CLI::App& app) {
                 auto o = std::make_shared<Options>();
                 app.description("Write a new settings file with the defaults of a modem family");
                 app.add_option("FILE", o->file, "settings file to write")->required();
                 app.add_option("--family", o->family, "tessin, veloma, calvent, pccard or pramond")
                     ->required()
                     ->type_name("FAMILY");
                 app.add_flag("--force", o->force, "replace FILE when it exists");
                 return [o]() { return New(*o); };
               }}};

}  // namespace
}  // namespace zefra::cli
