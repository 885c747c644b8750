// zefra-cli inspect FILE [--json]: what a settings file or an upgrade executable holds.
#include <CLI/CLI.hpp>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliCommand.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "FileKind.h"
#include "TerminalText.h"
#include "core/AppState.h"
#include "core/StoredText.h"
#include "package/Archive.h"
#include "package/DocumentFile.h"
#include "package/RecordFields.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

using Json = nlohmann::ordered_json;

// The command's parsed arguments; the registration below binds FILE and --json to these fields
// through a shared pointer that the returned action also holds.
struct Options {
  std::string file;
  bool json = false;
};

// The package layout as one JSON object. The module offset exists only for the Tessin family; for
// any other family it is null and FirmwareOffset is told there is no module before the firmware.
Json PackageJson(const CZefraDoc& doc) {
  const bool withModule = doc.m_nModemFamily == kFamilyTessin;
  Json p;
  p["m_nExeSize"] = doc.m_nExeSize;
  p["m_nSettingsSize"] = doc.m_nSettingsSize;
  p["m_nLoadModuleSize"] = doc.m_nLoadModuleSize;
  p["m_nFirmwareSize"] = doc.m_nFirmwareSize;
  p["m_nPackageTotal"] = doc.m_nPackageTotal;
  p["m_bPackageValid"] = doc.m_bPackageValid;
  p["settingsOffset"] = SettingsOffset(doc);
  p["loadModuleOffset"] = withModule ? Json(LoadModuleOffset(doc)) : Json(nullptr);
  p["firmwareOffset"] = FirmwareOffset(doc, withModule);
  return p;
}

// The "kind", "version" and "fields" keys are always present, and "package" only for an upgrade
// executable. Each field of RecordFields() is written as a number or as a stored text converted to
// UTF-8.
Json InspectJson(const CZefraDoc& doc, bool package) {
  Json j;
  j["kind"] = package ? "package" : "settings";
  j["version"] = doc.m_nFormatVersion;
  Json fields = Json::object();
  for (const RecordField& f : RecordFields()) {
    if (f.IsNumber()) {
      fields[f.name] = doc.*f.number;
    } else {
      fields[f.name] = Utf8FromStored(doc.*f.text);
    }
  }
  j["fields"] = fields;
  if (package) j["package"] = PackageJson(doc);
  return j;
}

// A string on one line: quoted, with the line ends and other control bytes escaped.
std::string Quoted(const std::string& bytes) {
  std::ostringstream s;
  s << '"';
  // CR, LF, TAB, backslash and the quote get C-style escapes here; every other byte goes through
  // TerminalText, which escapes the remaining control bytes as \xNN. For example, the bytes a,
  // TAB, 0x1B give "a\t\x1B".
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': s << "\\r"; break;
      case '\n': s << "\\n"; break;
      case '\\': s << "\\\\"; break;
      case '"': s << "\\\""; break;
      case '\t': s << "\\t"; break;
      default: s << TerminalText(std::string(1, static_cast<char>(c)));
    }
  }
  s << '"';
  return s.str();
}

void PrintListing(const CZefraDoc& doc, bool package) {
  std::cout << (package ? "Upgrade package" : "Settings file") << ", settings version "
            << doc.m_nFormatVersion << "\n";
  for (const RecordField& f : RecordFields()) {
    // Names are padded to 26 columns so that the values line up in one column.
    std::cout << "  " << std::left << std::setw(26) << f.name << ' ';
    if (f.IsNumber()) {
      std::cout << doc.*f.number << "\n";
    } else {
      std::cout << Quoted(doc.*f.text) << "\n";
    }
  }
  if (!package) return;
  // The package rows reuse PackageJson, so the listing shows the same keys in the same order as
  // the JSON. A null offset prints as "none" and every other value in its JSON form.
  const Json p = PackageJson(doc);
  std::cout << "Package\n";
  for (const auto& [key, value] : p.items()) {
    std::cout << "  " << std::left << std::setw(26) << key << ' '
              << (value.is_null() ? "none" : value.dump()) << "\n";
  }
}

int Inspect(const Options& o) {
  const std::string path = AbsolutePath(o.file);
  // The file's kind is decided before opening, and m_bUpgradeExe tells the opening code whether to
  // read a package or a plain settings file.
  const bool package = LooksLikeUpgradeExecutable(path);
  CZefraDoc doc;
  AppState app;
  app.m_bUpgradeExe = package ? 1 : 0;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  if (OpenDocumentFile(doc, app, ui, path) != DocFileResult::Ok) {
    // When the file cannot be opened, TellFileKind adds a line saying what the file looks like
    // instead.
    TellFileKind(o.file, path, FileUse::SettingsOrPackage);
    return kExitFailed;
  }
  if (o.json) {
    std::cout << InspectJson(doc, package).dump() << std::endl;
  } else {
    PrintListing(doc, package);
  }
  return kExitOk;
}

// The command is registered under "inspect" when this static is initialised. The lambda sets up
// the options and returns the action that runs once the arguments are parsed.
Registrar reg{{"inspect", [](CLI::App& app) {
                 auto o = std::make_shared<Options>();
                 app.description(
                     "Show the settings record (and the package) of a settings file or an "
                     "upgrade executable");
                 app.add_option("FILE", o->file, "settings file or upgrade executable")->required();
                 app.add_flag("--json", o->json, "one JSON object");
                 return [o]() { return Inspect(*o); };
               }}};

}  // namespace
}  // namespace zefra::cli
