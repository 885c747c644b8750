#pragma once
#include <string>

#include "package/Archive.h"

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct AppState;

extern const char* const kMsgExtractionCompleted;  // "File Extraction Completed"
extern const char* const kCaptionFileExtraction;   // "File Extraction"
extern const char* const kCaptionFileOpenError;    // "File Open Error"
extern const char* const kMsgNoProgressDialog;     // "Could not create progress dialog box"

// Reads the package of another upgrade executable from a load archive: the names of its
// loader module and firmware into m_strOtherLoadModuleFile and m_strOtherFirmwareFile,
// m_nFormatVersion, the five sizes and m_bPackageValid. The document's own settings record
// is not touched. A failure is told to the person and sets m_bExtractFailed (and, for a file
// without a package or with a record of no known version, m_bLoadFailed). A store archive
// is left alone.
void ReadOtherExecutable(CZefraDoc& doc, FrontEnd& ui, Archive& ar);

// The names the save dialogs and zefra-cli propose for the pieces: only the base name of the
// name stored in the package, never a directory part from it.
std::string DefaultModuleOutputName(const CZefraDoc& doc);
std::string DefaultFirmwareOutputName(const CZefraDoc& doc);

// Copies the pieces the bookkeeping fields describe out of programFile, byte for byte, line
// by line under the progress window: the loader module (when the package has its block) to
// modulePath, the firmware to firmwarePath. The package is read anew through the one open
// file the pieces are copied from and must match the bookkeeping fields, else nothing is
// written (the file was replaced or changed since its package was read). Each output is written into a new file beside
// it and moved into place only when its piece is complete, so a program file that ends
// early (told to the person) never leaves a cut-off copy under the output's name. Ends with
// "File Extraction Completed". True when every piece was written.
bool ExtractPieces(CZefraDoc& doc, FrontEnd& ui, const std::string& programFile,
                   const std::string& modulePath, const std::string& firmwarePath);

// The command Extract Source Files: in upgrade mode, asks where the pieces of the package
// in m_strProgramFile go and writes them.
void OnExtractSourceFiles(CZefraDoc& doc, const AppState& app, FrontEnd& ui);

// The command Extract Source Files EXE: asks for another upgrade executable, reads its
// package and extracts its pieces under its own names; the document's names stay as they
// were. m_bUpgradeExe is held at 1 while the other file is read and extracted.
void OnExtractFromOtherExe(CZefraDoc& doc, AppState& app, FrontEnd& ui);

}  // namespace zefra
