#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "CliCommand.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "FileKind.h"
#include "Signing.h"
#include "core/AppState.h"
#include "core/Platform.h"
#include "package/BuildExecutable.h"
#include "package/DocumentFile.h"
#include "package/FileNames.h"
#include "package/WindowProgramMark.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

namespace fs = std::filesystem;

struct BuildOptions {
  std::string settings;
  std::string output;
  std::string program;
  bool force = false;
  SigningKey key;  // empty: the executable is not signed
};

// The build's boxes name the output by its lower-cased title and ".exe", which on this
// system may be no file at all; on the terminal they name the file written, as the output
// line does.
class BuildConsole : public ConsoleFrontEnd {
 public:
  BuildConsole(CZefraDoc& doc, std::string target)
      : ConsoleFrontEnd(doc), target_(std::move(target)) {}

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) override {
    for (const std::string prefix : {"Create executable file ", "Could not create executable file "}) {
      if (text.rfind(prefix, 0) == 0) {
        const size_t lineEnd = text.find('\n');
        const std::string rest = lineEnd == std::string::npos ? "" : text.substr(lineEnd);
        return ConsoleFrontEnd::MessageBox(prefix + target_ + rest, caption, buttons, icon);
      }
    }
    return ConsoleFrontEnd::MessageBox(text, caption, buttons, icon);
  }

 private:
  std::string target_;
};

// The program part must be the window program: anything else would make an "executable" that
// does no upgrade. False when told what it is and how to give another.
bool CheckProgramPart(const BuildOptions& opt, const std::string& program) {
  const std::string how = opt.program.empty()
                              ? std::string("; put the builder program \"") + kBuilderProgramName +
                                    "\" beside the settings file, or give one with --program FILE"
                              : "; give the builder program with --program FILE";
  platform::FileFacts facts;
  if (!platform::FactsOf(program, facts)) {
    TellError("no program part: " + program + " does not exist" + how);
    return false;
  }
  if (facts.directory) {
    TellError("the program part " + program + " is a folder" + how);
    return false;
  }
  if (!facts.regular) {
    TellError("the program part " + program + " is not a regular file" + how);
    return false;
  }
  const ProgramPartKind kind = KindOfProgramPart(program);
  std::string what = DescribeProgramPart(kind);
  // Its package would stand in front of the new one and be the one read.
  if (kind == ProgramPartKind::WindowProgram && LooksLikeUpgradeExecutable(program)) {
    what = "an upgrade executable";
  }
  if (what.empty()) return true;
  if (kind == ProgramPartKind::NotAProgram) {
    switch (KindOfFile(program)) {
      case FileKind::Empty: what = "an empty file"; break;
      case FileKind::Settings: what = "a settings file"; break;
      case FileKind::SRecordImage: what = "an S-record image"; break;
      default: break;
    }
  }
  TellError("the program part " + program + " is " + what + ", not the Zefra window program" + how);
  return false;
}

// The output's folder must exist and take a new file (the package is written beside the
// output first). False when told why.
bool CheckOutputFolder(const std::string& target) {
  const std::string folder =
      platform::Utf8FromPath(platform::PathFromUtf8(target).parent_path());
  platform::FileFacts targetFacts, folderFacts;
  std::string why;
  if (platform::FactsOf(target, targetFacts) && targetFacts.directory) {
    why = "it is a folder";
  } else if (!platform::FactsOf(folder, folderFacts)) {
    why = "the folder " + folder + " does not exist";
  } else if (!folderFacts.directory) {
    why = folder + " is not a folder";
  } else if (!platform::MayCreateIn(folder)) {
    why = folder + ": " + std::strerror(errno);
  }
  if (why.empty()) return true;
  TellError("cannot write " + target + ": " + why);
  return false;
}

int RunBuild(const BuildOptions& opt) {
  // Names on the command line are relative to where the command was given; reading the
  // settings makes their directory the current one.
  const std::string settings = AbsolutePath(opt.settings);
  const std::string output = AbsolutePath(opt.output);
  const std::string program =
      opt.program.empty() ? platform::Utf8FromPath(platform::PathFromUtf8(settings).parent_path() /
                                                   kBuilderProgramName)
                          : AbsolutePath(opt.program);

  CZefraDoc doc;
  ConsoleFrontEnd reader(doc);
  AppState app;  // the builder
  if (OpenDocumentFile(doc, app, reader, settings) != DocFileResult::Ok) {
    TellFileKind(opt.settings, settings, FileUse::Settings);
    return kExitFailed;
  }
  if (!CheckFirmwareFilesSelected(doc, reader)) return kExitFailed;

  const std::string name = DefaultExecutableName(doc, FileNameOf(settings));
  const std::string target =
      output.empty() ? platform::Utf8FromPath(platform::PathFromUtf8(settings).parent_path() /
                                               platform::PathFromUtf8(name + ".exe"))
                     : output;
  if (!CheckProgramPart(opt, program) || !CheckOutputFolder(target)) return kExitFailed;
  const bool sign = !opt.key.certificate.empty();
  SigningKey key{AbsolutePath(opt.key.certificate), AbsolutePath(opt.key.passwordFile)};
  if (sign && !CheckSigning(key, program)) return kExitFailed;
  // A name the person did not give replaces no file unless told to, as extract does.
  std::error_code ec;
  if (output.empty() && !opt.force && fs::exists(fs::symlink_status(platform::PathFromUtf8(target), ec))) {
    TellError(target + " exists; give --force to replace it, or another name with -o OUTPUT");
    return kExitFailed;
  }
  BuildConsole ui(doc, target);
  if (!BuildExecutableTo(doc, ui, settings, target, program)) return kExitFailed;
  if (sign && !SignUpgradeExecutable(target, key)) return kExitFailed;
  std::cout << target << '\n';
  return kExitOk;
}

Registrar reg{{"build", [](CLI::App& app) {
                 auto opt = std::make_shared<BuildOptions>();
                 app.description(
                     "Build an upgrade executable from a settings file: the builder program, "
                     "the settings, the loader module (Tessin) and the firmware");
                 app.add_option("SETTINGS", opt->settings, "Settings file (.zsp)")->required();
                 app.add_option("-o,--output", opt->output,
                                "Upgrade executable to write (default: the settings title + "
                                "\".exe\" beside the settings file)")
                     ->type_name("OUTPUT");
                 app.add_option("--program", opt->program,
                                std::string("Program part: the Zefra window program (default: \"") +
                                    kBuilderProgramName + "\" beside the settings file)")
                     ->type_name("FILE");
                 app.add_flag("--force", opt->force,
                              "let the default output replace a file of the same name");
                 auto* sign = app.add_option("--sign", opt->key.certificate,
                                             "sign the (Windows) upgrade executable with this "
                                             "Authenticode certificate and key (PKCS#12), "
                                             "through osslsigncode")
                                  ->type_name("CERT.p12");
                 app.add_option("--sign-password-file", opt->key.passwordFile,
                                "the file that holds the certificate's password")
                     ->type_name("FILE")
                     ->needs(sign);
                 sign->needs(app.get_option("--sign-password-file"));
                 return [opt]() { return RunBuild(*opt); };
               }}};

}  // namespace
}  // namespace zefra::cli
