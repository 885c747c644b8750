#include <gtest/gtest.h>

#include <QMessageBox>

#include "ModalScript.h"
#include "ui/MessageBoxes.h"

namespace zefra::gui::test {
namespace {

// Messages name files by the file system's bytes: a UTF-8 name reads as written, a settings
// text in Latin-1 still reads as Latin-1.
TEST(MessageBoxText, NamesAreDecodedAsTheSystemWroteThem) {
  struct Case {
    std::string text;
    QString shown;
  } cases[] = {
      {"Create executable file pr\xc3\xbc" "fung.exe", QStringLiteral("Create executable file pr\u00fcfung.exe")},
      {"Could not open odd\xff.zsp", QStringLiteral("Could not open odd\u00ff.zsp")},
      {"K\xf8rvo support", QStringLiteral("K\u00f8rvo support")},
  };
  for (const Case& c : cases) {
    ModalScript script;
    QString shown, caption;
    script.Add([&](QWidget& box) {
      shown = static_cast<QMessageBox&>(box).text();
      caption = box.windowTitle();
      QMetaObject::invokeMethod(&box, "accept", Qt::QueuedConnection);
    });
    ShowMessageBox(nullptr, c.text, "Build Executable", MsgButtons::Ok, MsgIcon::Exclamation);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(caption, QStringLiteral("Build Executable"));
  }
}

}  // namespace
}  // namespace zefra::gui::test
