/*
 * Checks each image an upgrade will send before anything reaches the modem. CheckUpgradeImages
 * checks the Tessin loader module first and stops at its failure, then checks the firmware.
 * CheckOne reads each image where the download will: slices of the program file at the document's
 * offsets and sizes in upgrade mode, or the named file beside the settings otherwise. Only
 * NotRegular and Fault refuse an image, each with two log lines and a message box.
 */
#include "run/UpgradeImageCheck.h"

#include <string>

#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "package/SRecordCheck.h"
#include "package/FileNames.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {

namespace {

bool CheckOne(const CZefraDoc& doc, const AppState& app, FrontEnd& ui, bool module) {
  const std::string& name = module ? doc.m_strLoadModuleFile : doc.m_strFirmwareFile;
  SRecordReport report;
  ImageCheckStatus status;
  if (app.m_bUpgradeExe) {
    const bool tessin = doc.m_nModemFamily == kFamilyTessin;
    // The firmware's offset depends on whether the family is Tessin, so that flag is passed in.
    status = module ? CheckSRecordFile(app.m_strProgramFile, report, LoadModuleOffset(doc),
                                       doc.m_nLoadModuleSize)
                    : CheckSRecordFile(app.m_strProgramFile, report, FirmwareOffset(doc, tessin),
                                       doc.m_nFirmwareSize);
  } else {
    status = CheckSRecordFile(ImagePathOf(name, doc.m_szSettingsDir), report);
  }
  // Messages use the stored name even when the image was read from the program file.
  if (status == ImageCheckStatus::NotRegular) {
    // A FIFO or device would hang the transfer's open; it is no image either way.
    const std::string why = name + " is not a regular file";
    ui.AppendLogLine("ERROR: " + why);
    ui.AppendLogLine("ABORTED: Firmware upgrade aborted...");
    StandardMessage(ui, why + "; nothing was sent to the modem.");
    return false;
  }
  // Any status other than NotRegular and Fault passes, the unopenable case included.
  if (status != ImageCheckStatus::Fault) return true;
  const std::string fault = DescribeSRecordFault(name, report);
  ui.AppendLogLine("ERROR: " + fault);
  ui.AppendLogLine("ABORTED: Firmware upgrade aborted...");
  StandardMessage(ui, fault + "\nThe " + std::string(module ? "loader module" : "firmware") +
                          " is not a well-formed S-record image; nothing was sent to the modem.");
  return false;
}

}  // namespace

bool CheckUpgradeImages(const CZefraDoc& doc, const AppState& app, FrontEnd& ui) {
  // The firmware is not checked once the loader module has failed.
  if (doc.m_nModemFamily == kFamilyTessin && !CheckOne(doc, app, ui, true)) return false;
  return CheckOne(doc, app, ui, false);
}

}  // namespace zefra
