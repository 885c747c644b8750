#pragma once
#include <string>

namespace zefra::cli {

// What signs an upgrade executable: the company's Authenticode certificate with its private
// key (a PKCS#12 file) and the file that holds its password.
struct SigningKey {
  std::string certificate;
  std::string passwordFile;
};

// The tool that signs: osslsigncode, looked up on PATH.
extern const char* const kSigningTool;

// Before a build: the key's files can be read and the program part is a Windows program (only
// those carry a signature). False when told why.
bool CheckSigning(const SigningKey& key, const std::string& programPart);

// Signs the upgrade executable at path (SHA-256, the certificate table appended behind the
// package). The password reaches the tool as the name of its file, never on a command line,
// and is never shown. The signed file takes the place of path only when its package reads
// back byte for byte as before; otherwise path is removed, for an upgrade executable meant
// to go out signed must not go out unsigned. False when told why.
bool SignUpgradeExecutable(const std::string& path, const SigningKey& key);

}  // namespace zefra::cli
