#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "app/ZefraApp.h"

// The GUI tests run inside the real application object, on the offscreen platform, with a
// throw-away per-user profile.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir profileDir;
  setenv("XDG_CONFIG_HOME", profileDir.path().toLocal8Bit().constData(), 1);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  zefra::gui::CZefraApp app(argc, argv);
  return RUN_ALL_TESTS();
}
