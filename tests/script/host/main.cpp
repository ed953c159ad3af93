// The host makes whatever the scripts name, data grids included, which measure their text:
// the program runs on the offscreen platform.
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QGuiApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
