#pragma once

namespace zefra {

// New files not yet renamed over their targets. A signal that ends the program removes them,
// so an interrupted save or build leaves no half-written file beside its target.

// Registers a path; it must stay valid (and unchanged) until dropped. False when every slot
// is taken (the file is then only removed by its owner).
bool AddPendingFile(const char* path);
void DropPendingFile(const char* path);
// Unlinks every registered file; safe inside a signal handler.
void RemovePendingFiles();

// For a program's main: SIGINT, SIGTERM and SIGHUP remove the pending files and then end the
// program as they would have; SIGXFSZ is ignored, so a write past the file-size limit fails
// with EFBIG and is told like any other write error. A signal the program was started with
// ignored stays ignored.
void InstallFileSignalHandling();

}  // namespace zefra
