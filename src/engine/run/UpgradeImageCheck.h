#pragma once

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct AppState;

// Before an upgrade asks to begin: the images it is to send (the loader module for the
// Tessin family, the firmware) are well-formed S-record text, read where the download will
// read them: the pieces of the program file in upgrade mode, the files the settings name
// (beside the settings file) in builder mode. False when one is not: the person is told in
// the program's standard box and the log says it too. An image that cannot be opened is
// left to the download, which reports it.
bool CheckUpgradeImages(const CZefraDoc& doc, const AppState& app, FrontEnd& ui);

}  // namespace zefra
