/*
 * Checks that opens can be redirected to a replacement for as long as it is installed, and that
 * the system opener is back in place afterwards.
 */
#include "platform/desktop_opener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zirn {
namespace {

struct RecordingOpener final : DesktopOpener {
  std::vector<QString> opened;
  bool open(const QString& path) override {
    opened.push_back(path);
    return true;
  }
};

TEST(DesktopOpener, AReplacementReceivesTheOpensUntilItsGuardEnds) {
  DesktopOpener* system = &desktopOpener();
  EXPECT_NE(dynamic_cast<SystemDesktopOpener*>(system), nullptr);
  auto recorder = std::make_shared<RecordingOpener>();
  {
    ScopedDesktopOpener guard(recorder);
    EXPECT_TRUE(desktopOpener().open("/tmp/a file.deb"));
    {
      auto inner = std::make_shared<RecordingOpener>();
      ScopedDesktopOpener nested(inner);
      // Only the innermost guard's opener receives this; when that guard ends, the outer recorder
      // takes over again.
      desktopOpener().open("/tmp/inner");
      EXPECT_EQ(inner->opened, std::vector<QString>{"/tmp/inner"});
    }
    desktopOpener().open("/tmp/again");
  }
  EXPECT_EQ(recorder->opened, (std::vector<QString>{"/tmp/a file.deb", "/tmp/again"}));
  EXPECT_EQ(&desktopOpener(), system);
}

TEST(DesktopOpener, ReplacingWithNothingBringsBackTheSystemOpener) {
  auto previous = replaceDesktopOpener(std::make_shared<RecordingOpener>());
  replaceDesktopOpener(nullptr);
  EXPECT_NE(dynamic_cast<SystemDesktopOpener*>(&desktopOpener()), nullptr);
  // Installs what the first call handed back, so tests that follow start from the opener this one
  // found.
  replaceDesktopOpener(previous);
}

}  // namespace
}  // namespace zirn
