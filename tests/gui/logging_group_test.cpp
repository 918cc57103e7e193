/*
 * Clicks the top bar's logging buttons in a real main window and checks the icon colours, the
 * dialogs, the logger and the files on disk. The fixture points the log folder into a temporary
 * directory and installs an opener that records paths instead of opening them. Tests change the
 * session's state directly to set up a case, then click and compare what the window shows with
 * what was recorded. The last two tests need no window: they cover the icon glyphs and the log
 * folder given at startup.
 */
#include "look/icons.h"
#include "app/startup.h"
#include "app/top_bar.h"
#include "app/main_window.h"
#include "logging/csv_logger.h"
#include "logging/widgets/logging_group.h"
#include "platform/desktop_opener.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zirn {
namespace {

// Reports success for any path, so callers behave as if the desktop had opened it, while the test
// reads back what was asked for and in which order.
class RecordingOpener : public DesktopOpener {
 public:
  bool open(const QString& path) override {
    opened << path;
    return true;
  }
  QStringList opened;
};

// Declaration order matters: the temporary directory and the opener are set up before the window
// and outlive it, so closing the window still finds both in place.
class LoggingGroupTest : public ::testing::Test {
 protected:
  // Uses EXPECT because a fatal assertion cannot return from a constructor. The folder named here
  // does not exist yet; starting a log has to create it.
  LoggingGroupTest() {
    state.log_folder = (root.path() + "/ZIRN Device Manager").toStdString();
    state.id_reply = "$ID,ZIRN-Motion-T16,1.2,000123\r\n";
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    start = testing::button(window, "start_logging_button");
    end = testing::button(window, "end_logging_button");
    recent = testing::button(window, "open_recent_file_button");
    folder = testing::button(window, "open_log_folder_button");
  }

  void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void expectColours(Colour start_colour, Colour end_colour) {
    EXPECT_EQ(testing::iconColour(start), QColor::fromRgba(start_colour));
    EXPECT_EQ(testing::iconColour(end), QColor::fromRgba(end_colour));
  }
  // The visible dialog's title and message, after it opened.
  std::pair<QString, QString> dialogText(const char* name, const char* message) {
    // If the dialog does not open in time, two empty strings come back, so the caller's comparison
    // fails instead of the test dereferencing null.
    QDialog* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = testing::openDialog(window, name)) != nullptr; })) return {};
    return {dialog->windowTitle(), dialog->findChild<QLabel*>(message)->text()};
  }
  void closeDialog(const char* name, const char* ok) {
    QDialog* dialog = testing::openDialog(window, name);
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* button = testing::button(*dialog, ok);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "OK");
    click(button);
    // Waits until the dialog is gone; otherwise a later lookup by the same name could find this
    // old one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !testing::openDialog(window, name); }));
  }

  QTemporaryDir root;
  std::shared_ptr<RecordingOpener> recorder = std::make_shared<RecordingOpener>();
  ScopedDesktopOpener opener_in_place{recorder};
  QStringList& opened = recorder->opened;
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
  // Owned by the window and looked up in the constructor. A missing button stays null, which the
  // first test asserts against.
  QAbstractButton* start = nullptr;
  QAbstractButton* end = nullptr;
  QAbstractButton* recent = nullptr;
  QAbstractButton* folder = nullptr;
};

TEST_F(LoggingGroupTest, TheGroupShowsItsTitleAndFourButtonsInIdleColours) {
  auto* group = window.findChild<QWidget*>("logging_container");
  ASSERT_TRUE(group && start && end && recent && folder);
  EXPECT_EQ(group->findChild<QLabel*>("logging_caption")->text(), "Logging");
  const std::vector<std::pair<QAbstractButton*, QString>> tips = {
      {start, "Start Logging"}, {end, "End Logging"}, {recent, "Open Recent File"}, {folder, "Open Log Folder"}};
  // Starting at -1 lets the first button sit at x = 0; from there each must lie further right than
  // the one before, which fixes the order of the row.
  int last_x = -1;
  for (const auto& [button, tip] : tips) {
    EXPECT_TRUE(group->isAncestorOf(button));
    EXPECT_EQ(button->toolTip(), tip);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_GT(button->x(), last_x);
    last_x = button->x();
  }
  expectColours(colours::white, colours::red);
  EXPECT_EQ(testing::iconColour(recent), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(folder), QColor::fromRgba(colours::white));
}

TEST_F(LoggingGroupTest, StartAndEndSwapTheirColoursAndEndMakesTheFileRecent) {
  click(recent);
  EXPECT_EQ(dialogText("recent_file_dialog", "recent_file_message"),
            std::make_pair(QString("Recent File"), QString("There are no recent file!")));
  closeDialog("recent_file_dialog", "recent_file_ok_button");

  click(start);
  expectColours(colours::green, colours::white);
  CsvLogger& logger = window.topBar()->logger();
  ASSERT_TRUE(logger.isActive());
  const QString path = logger.currentFilePath();
  // The name begins with the id reply stripped of its line ending. What follows the bracket
  // varies, so it is not compared.
  EXPECT_TRUE(path.startsWith(root.path() + "/ZIRN Device Manager/$ID,ZIRN-Motion-T16,1.2,000123("));
  EXPECT_TRUE(QFile::exists(path));
  logger.appendSample(LogSample{std::chrono::system_clock::now(), 1.5});

  // While logging there is no recent file yet.
  click(recent);
  EXPECT_EQ(dialogText("recent_file_dialog", "recent_file_message").second, "There are no recent file!");
  closeDialog("recent_file_dialog", "recent_file_ok_button");
  EXPECT_TRUE(opened.isEmpty());

  click(end);
  expectColours(colours::white, colours::red);
  // A disconnected sensor does not change which file is the recent one.
  state.id_reply.clear();
  click(recent);
  // Comparing the whole list also shows that the two earlier clicks, which brought up the dialog,
  // opened nothing.
  EXPECT_EQ(opened, QStringList{path});
  EXPECT_EQ(testing::openDialog(window, "recent_file_dialog"), nullptr);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // One line is the sample appended above and the other is written by the logger itself. Reading
  // them here also shows that ending the log put the data on disk.
  EXPECT_EQ(file.readAll().count("\r\n"), 2);
}

TEST_F(LoggingGroupTest, OpenLogFolderHandsTheFolderToTheDesktop) {
  click(folder);
  EXPECT_EQ(opened, QStringList{root.path() + "/ZIRN Device Manager"});
}

TEST_F(LoggingGroupTest, AnUnwritableFolderShowsWhyLoggingDidNotStartAndKeepsIdleColours) {
  // /proc takes no new files, not even from root; a file cannot hold a folder.
  QFile blocker(root.path() + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Both paths run in the same window, so the first failure must leave the group idle and its
  // dialog closed for the second click on start to work.
  for (const QString& unwritable : {QString("/proc"), root.path() + "/file/logs"}) {
    state.log_folder = unwritable.toStdString();
    click(start);
    const auto [title, text] = dialogText("logging_failure_dialog", "logging_failure_message");
    EXPECT_EQ(title, "Logging");
    EXPECT_TRUE(text.startsWith("Logging could not be started: ")) << text.toStdString();
    // The message must go on after the prefix, but the reason's wording is left open because it
    // can differ by system.
    EXPECT_GT(text.size(), QString("Logging could not be started: ").size());
    expectColours(colours::white, colours::red);
    EXPECT_FALSE(window.topBar()->logger().isActive());
    closeDialog("logging_failure_dialog", "logging_failure_ok_button");
  }
}

TEST_F(LoggingGroupTest, LoggingErrorsReachTheConsole) {
  click(start);
  CsvLogger& logger = window.topBar()->logger();
  // Pulls the folder away while the log is running, so that the next sample meets an error after a
  // successful start.
  ASSERT_TRUE(QDir(root.path() + "/ZIRN Device Manager").removeRecursively());
  logger.appendSample(LogSample{std::chrono::system_clock::now()});
  // The line may arrive through the event loop, hence the wait. One bad sample gives exactly one
  // line, both in the error list and in the full one.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return testing::countLines(state.Console_data_error, "E > Logging Error.\r\n") == 1; }));
  EXPECT_EQ(testing::countLines(state.Console_data_all, "E > Logging Error.\r\n"), 1);
}

TEST(LoggingIcons, TheGroupsGlyphsAreInTheIconFont) {
  ASSERT_TRUE(materialFontAvailable());
  using namespace logging_glyph;
  // Here start and end are glyph codes from logging_glyph, not the fixture's buttons, since this
  // is a plain TEST.
  for (char16_t code : {start, end, recentFile, logFolder}) {
    const QImage image = materialPixmap(code, Qt::red, 25).toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    // The image has 25 × 25 = 625 pixels and partly transparent ones count too, so 40 is a low bar
    // that still rules out an empty drawing.
    EXPECT_GT(painted, 40) << std::hex << int(code);
  }
}

// The trailing slash goes, doubled slashes collapse and ".." removes the part before it, so
// /data//logs/../zirn becomes /data/zirn. A relative name is taken from the current directory.
TEST(Startup, LogDirOnTheCommandLineIsMadeAbsolute) {
  EXPECT_EQ(chosenLogFolder("/data/logs/"), "/data/logs");
  EXPECT_EQ(chosenLogFolder("/data//logs/../zirn"), "/data/zirn");
  EXPECT_EQ(chosenLogFolder("logs"), (QDir::currentPath() + "/logs").toStdString());
}

}  // namespace
}  // namespace zirn
