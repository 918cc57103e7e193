// The update check end to end: a local HTTPS server with a certificate made
// at run time, installers signed by a key made at run time, the opener and
// the application's exit replaced.
#include "app/update_hookup.h"
#include "app/main_window.h"
#include "platform/desktop_opener.h"
#include "connection/device_session.h"
#include "state/app_state.h"

#include "https_test_server.h"
#include "minisign_signer.h"
#include "top_bar_driver.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

#include <optional>

namespace zirn {
namespace {

using testing::button;
using testing::openDialog;

// Records each path before answering, so a refused path is listed too. With `accept` set to false
// it plays a desktop that cannot start the file.
struct RecordingOpener final : DesktopOpener {
  QStringList opened;
  bool accept = true;
  bool open(const QString& path) override {
    opened << path;
    return accept;
  }
};

// The bytes depend only on their index, so each call gives the same 716,800 bytes and a test can
// compare a download with a fresh copy. Byte 1, for example, is 7919 >> 3 = 989, cut to its low
// eight bits: 0xDD. The content varies, so a lost or misplaced piece would show, which a file of
// zeros would hide.
QByteArray installerBytes() {
  QByteArray bytes(700 * 1024, '\0');
  // Unsigned: the product passes 2^31 (signed overflow is undefined).
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((std::uint32_t(i) * 7919u) >> 3);
  return bytes;
}

// The dialog must hold a label named update_message, as the result of the lookup is used without a
// check.
QString messageOf(QDialog* dialog) { return dialog->findChild<QLabel*>("update_message")->text(); }

// A test first adjusts `settings` and what the server serves, then calls startApplication(), which
// runs the startup check before it returns. Anything that check should see has to be in place by
// then.
class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    previous_tmpdir = qgetenv("TMPDIR");
    // Qt takes its temporary directory from TMPDIR on Unix, so the version file and the installer
    // land in this test's own directory, where installerPath() looks. The variable belongs to the
    // whole process, hence the restore in TearDown.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    // The address is read only after the server listens. A failed assertion here makes gtest skip
    // the test body.
    ASSERT_TRUE(server.listen());
    settings.baseUrl = server.baseUrl();
    // Without this entry the certificate made at run time is not accepted and every check ends as
    // a failure, which is what AnUntrustedCertificateIsAFailure provokes.
    settings.extraCaCertificates = {certificate.certificate};
    settings.publicKey = key.publicKey();
  }
  void TearDown() override { qputenv("TMPDIR", previous_tmpdir); }

  QString url(const QString& path) const { return server.baseUrl().toString() + path; }
  void serveVersionFile(const QByteArray& content) {
    server.respond("/zirndevicemanager/ZIRNDeviceManager.txt", {200, content, -1});
  }
  // A newer version whose installer is served with `signature` (none: no .minisig).
  void serveInstaller(const QByteArray& bytes, const std::optional<std::string>& signature) {
    // Line one is the version, line two the address of the installer. 1.0.1 counts as newer here,
    // while 1.0.0 is reported as up to date.
    serveVersionFile("1.0.1\n" + url("/dl/zirn-device-manager_1.0.1_amd64.deb").toUtf8() + "\n");
    server.respond("/dl/zirn-device-manager_1.0.1_amd64.deb", {200, bytes, -1});
    // With no signature nothing is registered for the .minisig path, but the application still
    // asks for it.
    if (signature) server.respond("/dl/zirn-device-manager_1.0.1_amd64.deb.minisig", {200, QByteArray::fromStdString(*signature), -1});
  }
  // The name on disk is fixed and does not follow the versioned name in the address.
  QString installerPath() const { return temp.path() + "/ZIRNDeviceManager.deb"; }

  // The application as main runs it, up to the window being shown.
  void startApplication() {
    // The stop action only counts its calls and completes at once, since no sensor takes part in
    // these tests. The exit action stores the code instead of ending the test process.
    hookup.emplace(settings, UpdatePortActions{[this]() -> QCoro::Task<> {
                     ++stops;
                     co_return;
                   }},
                   [this](int code) { exit_code = code; });
    QElapsedTimer checking;
    checking.start();
    // Blocks until the check has finished, while events are still handled. The window is built
    // only afterwards, so a slow server delays it by exactly the time kept in startup_check_ms.
    QCoro::waitFor(hookup->runStartupCheck());
    startup_check_ms = checking.elapsed();
    window.emplace(session);
    // The alert is due 700 ms after the home screen is built, not after it shows.
    shown.start();
    hookup->attachTo(*window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
  }

  // Handles events while it polls and gives null when the time runs out, so callers test the
  // pointer and the wait's own result can be dropped.
  QDialog* waitForDialog(const char* name, int timeout_ms = 10000) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = openDialog(*window, name)) != nullptr; }, timeout_ms);
    return dialog;
  }

  QDialog* pressCheckForUpdates(const char* expected_dialog) {
    QAbstractButton* check = button(*window, "check_for_updates_button");
    // ASSERT_NE would not compile in a function that returns a value, hence the expectation
    // followed by a plain return of null.
    EXPECT_NE(check, nullptr);
    if (!check) return nullptr;
    QTest::mouseClick(check, Qt::LeftButton);
    return waitForDialog(expected_dialog);
  }

  // Presses the button and answers "Yes" to the newer version it finds.
  bool answerYes() {
    // Returns right after the click, with the download still to come. Callers then wait for its
    // outcome, either the exit code or a dialog.
    QDialog* offer = pressCheckForUpdates("update_new_version_dialog");
    if (!offer) return false;
    QTest::mouseClick(button(*offer, "update_yes_button"), Qt::LeftButton);
    return true;
  }

  // The order of these members matters. `server` is built from `certificate` and `opener_guard`
  // from `opener`, and as destruction runs backwards, `window` goes before `hookup` and before the
  // `session` it was given.
  QTemporaryDir temp;
  QByteArray previous_tmpdir;
  testing::TestCertificate certificate = testing::makeTestCertificate();
  testing::HttpsTestServer server{certificate};
  testing::MinisignTestKey key;
  UpdateSettings settings;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  ScopedDesktopOpener opener_guard{opener};
  DeviceSession session;
  // Empty until startApplication(), so that a test can still change `settings` before the hookup
  // is built from them.
  std::optional<UpdateHookup> hookup;
  std::optional<MainWindow> window;
  QElapsedTimer shown;
  qint64 startup_check_ms = 0;
  int stops = 0;
  // Being optional, it tells an exit with code 0 from no exit at all: EXPECT_FALSE(exit_code)
  // checks that no exit was asked for, not that the code is 0.
  std::optional<int> exit_code;
};

TEST_F(UpdateCheck, ANewerVersionShowsTheAlert700msAfterTheWindow) {
  serveVersionFile("1.0.1\nhttps://downloads.example.org/zirn.deb\n");
  startApplication();
  EXPECT_TRUE(hookup->state().updateAvailable);
  EXPECT_EQ(hookup->state().setupUrl, "https://downloads.example.org/zirn.deb");
  // The whole list is compared: the startup check fetches the version file once and leaves the
  // installer alone until the user agrees.
  EXPECT_EQ(server.requests, QStringList{"/zirndevicemanager/ZIRNDeviceManager.txt"});

  // Lets 550 ms pass: the condition is only the time.
  (void)QTest::qWaitFor([&] { return shown.elapsed() >= 550; }, 1000);
  // A loaded machine may wake the test only after the alert is due; the
  // check is only meaningful before then.
  const bool looked_early = shown.elapsed() < 690;
  if (looked_early) {
    EXPECT_EQ(openDialog(*window, "update_alert_dialog"), nullptr);
  }
  QDialog* alert = waitForDialog("update_alert_dialog", 3000);
  ASSERT_NE(alert, nullptr);
  // The bound lies below 700 because `shown` starts after the window is built, and Qt's coarse
  // timers may fire 5% early, at 665 ms for a 700 ms timer.
  EXPECT_GE(shown.elapsed(), 650);
  EXPECT_EQ(alert->windowTitle(), "New Update Available");
  EXPECT_EQ(messageOf(alert), "ZIRN Device Manager Requires New Update!");
  EXPECT_EQ(button(*alert, "update_now_button")->text(), "Update Now");
  EXPECT_EQ(button(*alert, "update_ignore_button")->text(), "Ignore");
  // In the order the alert names them: Ignore, then Update Now.
  EXPECT_LT(button(*alert, "update_ignore_button")->x(), button(*alert, "update_now_button")->x());
  EXPECT_TRUE(alert->isModal());
}

TEST_F(UpdateCheck, IgnoreSilencesLaterAlertsButTheButtonStillOffersYesNo) {
  // A version of a single number is accepted as well and counts as newer.
  serveVersionFile("2\nhttps://downloads.example.org/zirn.deb\n");
  startApplication();
  QDialog* alert = waitForDialog("update_alert_dialog", 3000);
  ASSERT_NE(alert, nullptr);
  QTest::mouseClick(button(*alert, "update_ignore_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(*window, "update_alert_dialog"); }));
  EXPECT_TRUE(hookup->state().alertIgnored);

  // As after another build of the window.
  hookup->flow().alertLater(&*window);
  QTest::qWait(1200);
  EXPECT_EQ(openDialog(*window, "update_alert_dialog"), nullptr);

  QDialog* offer = pressCheckForUpdates("update_new_version_dialog");
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(offer->windowTitle(), "ZIRN Device Manager New Version");
  EXPECT_EQ(messageOf(offer),
            "New version of ZIRN Device Manager available. Do you want to update now?\r\nThis will close the "
            "application and download the setup file of ZIRN Device Manager.");
  EXPECT_EQ(button(*offer, "update_yes_button")->text(), "Yes");
  EXPECT_LT(button(*offer, "update_yes_button")->x(), button(*offer, "update_no_button")->x());
  QTest::mouseClick(button(*offer, "update_no_button"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !openDialog(*window, "update_new_version_dialog"); }));
  // Answering No neither hands a file over nor ends the application.
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_FALSE(exit_code);
}

struct ButtonRow {
  const char* name;
  std::optional<QByteArray> versionFile;  // none: the server is down
  const char* dialog;
  const char* title;
  const char* text;
};

// UpdateCheck already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class UpdateButton : public UpdateCheck, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(UpdateButton, ShowsWhatTheServerSaid) {
  const ButtonRow& row = GetParam();
  if (row.versionFile) serveVersionFile(*row.versionFile);
  startApplication();
  // Closed only after the startup check, so just the button's check meets a server that is down.
  // The startup check reaches a running server that has no version file registered.
  if (!row.versionFile) server.close();
  QDialog* dialog = pressCheckForUpdates(row.dialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), row.title);
  EXPECT_EQ(messageOf(dialog), row.text);
  EXPECT_EQ(button(*dialog, "update_ok_button")->text(), "OK");
  QTest::mouseClick(button(*dialog, "update_ok_button"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !openDialog(*window, row.dialog); }));
  // One press stops the stream once, whatever the answer was, and the startup check does not stop
  // it at all.
  EXPECT_EQ(stops, 1);
}

const char* const kNoInternetTitle = "No Internet Connection!";
const char* const kNoInternetText = "Please make sure that computer connected Internet.";

// The failing rows differ in one point each. OneLine has a newer version but no address, and
// NotANumber has an address but an unreadable version. TooLarge starts with two valid lines (25
// bytes) and adds 65,536 more, so only its size of 65,561 bytes can be the reason for its dialog.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateButton,
    ::testing::Values(
        ButtonRow{"UpToDate", QByteArray("1.0.0\r\nhttps://h/zirn.deb\r\n"), "update_up_to_date_dialog",
                  "Update Checks", "ZIRN Device Manager Up To Date!"},
        ButtonRow{"Older", QByteArray("0.10\nhttps://h/zirn.deb\n"), "update_up_to_date_dialog", "Update Checks",
                  "ZIRN Device Manager Up To Date!"},
        ButtonRow{"ServerDown", std::nullopt, "update_no_internet_dialog", kNoInternetTitle, kNoInternetText},
        ButtonRow{"OneLine", QByteArray("1.0.1"), "update_no_internet_dialog", kNoInternetTitle, kNoInternetText},
        ButtonRow{"NotANumber", QByteArray("1.zero.1\nhttps://h/zirn.deb\n"), "update_no_internet_dialog",
                  kNoInternetTitle, kNoInternetText},
        ButtonRow{"TooLarge", QByteArray("1.0.1\nhttps://h/zirn.deb\n") + QByteArray(64 * 1024, '#'),
                  "update_no_internet_dialog", kNoInternetTitle, kNoInternetText}),
    [](const auto& info) { return std::string(info.param.name); });

// The carriage return after the version does not disturb the comparison, while the one after the
// address stays part of setupUrl.
TEST_F(UpdateCheck, UpToDateKeepsLineTwosCarriageReturn) {
  serveVersionFile("1.0.0\r\nhttps://h/zirn.deb\r\n");
  startApplication();
  EXPECT_FALSE(hookup->state().updateAvailable);
  EXPECT_EQ(hookup->state().setupUrl, "https://h/zirn.deb\r");
  QFile copy(temp.path() + "/ZIRNDeviceManager.txt");
  // Opened without QIODevice::Text, so line endings are not translated and the copy is compared
  // byte for byte with what was served.
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "1.0.0\r\nhttps://h/zirn.deb\r\n");
}

TEST_F(UpdateCheck, AnUntrustedCertificateIsAFailure) {
  // The file itself offers a newer version, so finding no update shows that its content was never
  // used.
  serveVersionFile("1.0.1\nhttps://h/zirn.deb\n");
  settings.extraCaCertificates.clear();
  startApplication();
  EXPECT_FALSE(hookup->state().updateAvailable);
  EXPECT_EQ(hookup->state().setupUrl, "");
  EXPECT_NE(pressCheckForUpdates("update_no_internet_dialog"), nullptr);
}

// Minisign knows two forms: Ed signs the file itself, ED signs its BLAKE2b-512 hash. Both have to
// be accepted.
struct SignedRow {
  const char* name;
  bool prehashed;
};

class SignedInstaller : public UpdateCheck, public ::testing::WithParamInterface<SignedRow> {};

TEST_P(SignedInstaller, IsHandedToTheOpenerAndTheApplicationEndsWith0) {
  const QByteArray bytes = installerBytes();
  serveInstaller(bytes, key.sign(bytes, GetParam().prehashed));
  startApplication();
  ASSERT_TRUE(answerYes());
  // The exit is the last step of the workflow, so once its code is there the opener's list and the
  // file can be checked without further waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return exit_code.has_value(); }, 10000));
  EXPECT_EQ(*exit_code, 0);
  EXPECT_EQ(opener->opened, QStringList{installerPath()});
  QFile installer(installerPath());
  ASSERT_TRUE(installer.open(QIODevice::ReadOnly));
  EXPECT_EQ(installer.readAll(), bytes);
  // Only the last two requests are compared, as the version file was fetched before them, at
  // startup and again for the button. The installer comes first, then its signature.
  EXPECT_EQ(server.requests.mid(server.requests.size() - 2), (QStringList{"/dl/zirn-device-manager_1.0.1_amd64.deb",
                                                 "/dl/zirn-device-manager_1.0.1_amd64.deb.minisig"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, SignedInstaller, ::testing::Values(SignedRow{"Ed", false}, SignedRow{"ED", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// This path starts from what the startup check found: Update Now leads straight to the download,
// with no press of the toolbar button.
TEST_F(UpdateCheck, UpdateNowInTheAlertInstallsToo) {
  const QByteArray bytes = installerBytes();
  serveInstaller(bytes, key.sign(bytes));
  startApplication();
  QDialog* alert = waitForDialog("update_alert_dialog", 3000);
  ASSERT_NE(alert, nullptr);
  QTest::mouseClick(button(*alert, "update_now_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return exit_code.has_value(); }, 10000));
  EXPECT_EQ(*exit_code, 0);
  EXPECT_EQ(opener->opened, QStringList{installerPath()});
}

struct RejectedRow {
  const char* name;
  enum Kind { Tampered, Missing, OtherKey, Garbage } kind;
};

class RejectedInstaller : public UpdateCheck, public ::testing::WithParamInterface<RejectedRow> {};

TEST_P(RejectedInstaller, IsNeverOpenedAndIsGone) {
  const QByteArray bytes = installerBytes();
  testing::MinisignTestKey other;
  QByteArray served = bytes;
  std::optional<std::string> signature = key.sign(bytes);
  switch (GetParam().kind) {
    // The signature was made from the unchanged bytes. One flipped bit (byte 1000 goes from 0xB3
    // to 0x93) leaves the length as it was, so only verification can notice it.
    case RejectedRow::Tampered: served[1000] = char(served[1000] ^ 0x20); break;
    case RejectedRow::Missing: signature.reset(); break;
    // A well-formed signature of the right bytes, but made with a key other than the one in
    // `settings`.
    case RejectedRow::OtherKey: signature = other.sign(bytes); break;
    case RejectedRow::Garbage: signature = "untrusted comment: nothing\nAAAA\n"; break;
  }
  serveInstaller(served, signature);
  startApplication();
  ASSERT_TRUE(answerYes());
  QDialog* refused = waitForDialog("update_not_verified_dialog");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->windowTitle(), "Update");
  EXPECT_EQ(messageOf(refused), "The downloaded update could not be verified and was not started.");
  EXPECT_EQ(button(*refused, "update_ok_button")->text(), "OK");
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_FALSE(exit_code);
  // The rejected file is already removed while the dialog is still open, not only after OK.
  EXPECT_FALSE(QFile::exists(installerPath()));
  // Holds for each row, including Missing: the refusal comes after the signature was asked for.
  EXPECT_TRUE(server.requests.contains("/dl/zirn-device-manager_1.0.1_amd64.deb.minisig"));
  QTest::mouseClick(button(*refused, "update_ok_button"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !openDialog(*window, "update_not_verified_dialog"); }));
  EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Signatures, RejectedInstaller,
                         ::testing::Values(RejectedRow{"Tampered", RejectedRow::Tampered},
                                           RejectedRow{"Missing", RejectedRow::Missing},
                                           RejectedRow{"OtherKey", RejectedRow::OtherKey},
                                           RejectedRow{"Garbage", RejectedRow::Garbage}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheck, WithoutAKeyNoInstallerIsStarted) {
  const QByteArray bytes = installerBytes();
  serveInstaller(bytes, key.sign(bytes));
  // The installer is correctly signed, so the absent key alone causes the refusal. No key means no
  // installer is started, not that verification is skipped.
  settings.publicKey.reset();
  startApplication();
  ASSERT_TRUE(answerYes());
  EXPECT_NE(waitForDialog("update_not_verified_dialog"), nullptr);
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_FALSE(QFile::exists(installerPath()));
}

TEST_F(UpdateCheck, AStalledDownloadShowsItsProgressThenGivesUpQuietly) {
  const QByteArray bytes = installerBytes();
  serveInstaller(bytes, key.sign(bytes));
  // Replaces the reply registered by serveInstaller(): the transfer halts after 200 KiB of 700,
  // enough to pass the progress of 100 awaited below but never enough to finish.
  server.respond("/dl/zirn-device-manager_1.0.1_amd64.deb", {200, bytes, 200 * 1024});
  // Must stay well under the 5000 ms that the test later waits for the progress bar to disappear.
  settings.limits.stall = std::chrono::milliseconds(1500);
  startApplication();
  QDialog* offer = pressCheckForUpdates("update_new_version_dialog");
  ASSERT_NE(offer, nullptr);
  auto* progress = offer->findChild<QProgressBar*>("update_download_progress");
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->isVisible());
  QTest::mouseClick(button(*offer, "update_yes_button"), Qt::LeftButton);
  // Checked with no wait in between, so the click itself has to show the bar and disable Yes,
  // which also rules out a second download alongside the first.
  EXPECT_TRUE(progress->isVisible());
  EXPECT_FALSE(button(*offer, "update_yes_button")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() >= 100; }, 5000));
  // Progress is counted in KiB: 716,800 / 1024 = 700.
  EXPECT_EQ(progress->maximum(), bytes.size() / 1024);
  // Nothing is shown when the download fails; the offer stays open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !progress->isVisible(); }, 5000));
  EXPECT_TRUE(offer->isVisible());
  EXPECT_TRUE(button(*offer, "update_yes_button")->isEnabled());
  EXPECT_EQ(openDialog(*window, "update_not_verified_dialog"), nullptr);
  EXPECT_FALSE(QFile::exists(installerPath()));
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_FALSE(exit_code);
}

TEST_F(UpdateCheck, AnOpenerThatRefusesKeepsTheApplicationRunning) {
  const QByteArray bytes = installerBytes();
  serveInstaller(bytes, key.sign(bytes));
  // The download and its signature are good, so the failure comes from the opener alone. The path
  // is recorded once, the message names it, and no exit is asked for.
  opener->accept = false;
  startApplication();
  ASSERT_TRUE(answerYes());
  QDialog* failed = waitForDialog("update_not_started_dialog");
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(messageOf(failed).contains(installerPath()));
  EXPECT_EQ(opener->opened, QStringList{installerPath()});
  EXPECT_FALSE(exit_code);
}

TEST_F(UpdateCheck, AServerThatNeverAnswersDelaysTheWindowByAtMostFiveSeconds) {
  testing::SilentServer silent;
  settings.baseUrl = silent.baseUrl();
  startApplication();
  // The window's own set-up is not the check's: on a loaded machine it adds seconds.
  EXPECT_LT(startup_check_ms, 6000);
  // The lower bound shows that the check really waited for its limit instead of failing at once,
  // and the single connection shows that it did not try again.
  EXPECT_GE(startup_check_ms, 4500);
  EXPECT_EQ(silent.connections, 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(hookup->state().updateAvailable);
}

TEST_F(UpdateCheck, NoServerSetMeansNoCheckAndTheButtonSaysNoInternet) {
  settings.baseUrl = QUrl();
  startApplication();
  // Looked at before the button is pressed, so it covers the startup check alone.
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_NE(pressCheckForUpdates("update_no_internet_dialog"), nullptr);
}

TEST_F(UpdateCheck, TheButtonSitsBeforeTheVersionLabel) {
  serveVersionFile("1.0.0\nhttps://h/zirn.deb\n");
  startApplication();
  QAbstractButton* check = button(*window, "check_for_updates_button");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->toolTip(), "Check For Updates");
  EXPECT_TRUE(check->isEnabled());
  EXPECT_FALSE(check->icon().isNull());
  auto* version = window->findChild<QWidget*>("app_version_label");
  auto* divider = window->findChild<QWidget*>("console_filter_divider");
  ASSERT_TRUE(version && divider);
  // The three widgets may have different parents, so their left edges are mapped to window
  // coordinates before they are compared. The order from left to right is divider, button, version
  // label.
  const int x = check->mapTo(&*window, QPoint(0, 0)).x();
  EXPECT_GT(x, divider->mapTo(&*window, QPoint(0, 0)).x());
  EXPECT_LT(x, version->mapTo(&*window, QPoint(0, 0)).x());
}

}  // namespace
}  // namespace zirn
