#pragma once

namespace zefra {

class CZefraDoc;

// The images the settings name, taken as the person's choice where no file dialog can ask for
// them (the console, the Windows window, whose package holds those very images): the firmware,
// and for the Tessin family a loader module that differs from it; other families send no
// loader ("NOFILEHERE"). On success the files count as selected and the settings as changed;
// false, changing nothing, when the settings name no such images.
bool TakeNamedImages(CZefraDoc& doc);

}  // namespace zefra
