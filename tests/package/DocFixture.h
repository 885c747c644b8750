#pragma once
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedFrontEnd.h"
#include "fakes/ZspBytes.h"
#include "package/DocumentFile.h"
#include "package/ZefraDoc.h"

namespace zefra::test {

// A document, the application flags, a scripted front end and a directory for files.
class DocFixture : public ::testing::Test {
 protected:
  CZefraDoc doc;
  AppState app;
  FakeClock clock;
  ScriptedFrontEnd ui{doc, clock};
  TempDir dir;

  DocFileResult Open(const std::string& path) { return OpenDocumentFile(doc, app, ui, path); }
  DocFileResult Save(const std::string& path) { return SaveDocumentFile(doc, app, ui, path); }
  DocFileResult OpenBytes(const std::string& bytes, const std::string& name = "s.zsp") {
    return Open(dir.Write(name, bytes));
  }
};

}  // namespace zefra::test
