// GoogleTest main for logic tests that need an event loop (queued signals
// from worker threads): one QCoreApplication for the whole run.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
