/*
 * Runs the update dialogs as coroutines. The delayed alert and a button click both end in
 * runOffer(), which opens an offer; the offer's installRequested signal starts install(), and that
 * downloads the installer, opens it and quits. The flow, the window and the dialog can each be
 * destroyed while a coroutine is suspended, so the code holds QPointers and tests them after a
 * wait before touching what they point to. checking_ and installing_ stay set across the waits to
 * turn away repeated requests.
 */
#include "update/widgets/update_flow.h"

#include "platform/desktop_opener.h"
#include "state/workflow_wait.h"
#include "update/widgets/update_dialogs.h"

#include <QIcon>
#include <QToolButton>

namespace zirn {

namespace {

UpdateOfferTexts alertTexts() {
  return {"update_alert_dialog", "New Update Available", "ZIRN Device Manager Requires New Update!",
          "Update Now", "update_now_button", "Ignore", "update_ignore_button", true};
}

UpdateOfferTexts newVersionTexts() {
  return {"update_new_version_dialog", "ZIRN Device Manager New Version",
          "New version of ZIRN Device Manager available. Do you want to update now?\r\nThis will close the "
          "application and download the setup file of ZIRN Device Manager.",
          "Yes", "update_yes_button", "No", "update_no_button"};
}

}  // namespace

UpdateFlow::UpdateFlow(UpdateChecker& checker, UpdateState& state, UpdatePortActions ports, QuitApplication quit,
                       QObject* parent)
    : QObject(parent), checker_(checker), state_(state), ports_(std::move(ports)), quit_(std::move(quit)) {}

QToolButton* UpdateFlow::makeButton(const QIcon& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName("check_for_updates_button");
  button->setToolTip("Check For Updates");
  button->setIcon(icon);
  button->setIconSize(QSize(25, 25));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  // The window is looked up at click time, so the dialogs get whichever window holds the button
  // then.
  connect(button, &QToolButton::clicked, this, [this, button] { checkForUpdates(button->window()); });
  return button;
}

QCoro::Task<> UpdateFlow::alertLater(QPointer<QWidget> window) {
  if (!window) co_return;
  const QPointer<UpdateFlow> self(this);
  // The delay hands control back to the event loop, so both the flow and the window are tested
  // again before the alert is shown.
  if (!co_await waitFor(kAlertDelay, *window)) co_return;
  if (self && window) co_await showAlert(window);
}

QCoro::Task<> UpdateFlow::showAlert(QPointer<QWidget> window) {
  // Read after the delay: a check that finishes or an alert that is declined in the meantime still
  // counts.
  if (!state_.updateAvailable || state_.alertIgnored) co_return;
  auto* dialog = new UpdateOfferDialog(alertTexts(), window);
  // Only the alert records a refusal. Declining the offer from checkForUpdates() leaves
  // alertIgnored alone.
  connect(dialog, &UpdateOfferDialog::declined, this, [this] { state_.alertIgnored = true; });
  co_await runOffer(dialog);
}

QCoro::Task<> UpdateFlow::checkForUpdates(QPointer<QWidget> window) {
  if (checking_) co_return;
  const QPointer<UpdateFlow> self(this);
  // Set before the first suspension, so a second click during the port stop already returns early.
  checking_ = true;
  // The action may be unset, and calling an empty std::function throws.
  if (ports_.stopStreamSilently) co_await ports_.stopStreamSilently();
  if (!self) co_return;
  const VersionVerdict verdict = co_await checker_.checkVersion(state_);
  if (!self) co_return;
  // Cleared before the window test and the dialogs: a closed window must not block later checks,
  // and a new check may start while a result is still on screen.
  checking_ = false;
  if (!window) co_return;
  switch (verdict) {
    case VersionVerdict::Newer:
      co_await runOffer(new UpdateOfferDialog(newVersionTexts(), window));
      break;
    case VersionVerdict::NotNewer:
      co_await showUpdateMessage(window, "update_up_to_date_dialog", "Update Checks",
                                 "ZIRN Device Manager Up To Date!");
      break;
    case VersionVerdict::Failure:
      co_await showUpdateMessage(window, "update_no_internet_dialog", "No Internet Connection!",
                                 "Please make sure that computer connected Internet.");
      break;
  }
}

QCoro::Task<> UpdateFlow::runOffer(UpdateOfferDialog* offer) {
  QPointer<UpdateOfferDialog> dialog(offer);
  // The returned task is dropped, but a QCoro task starts at once and runs on without its handle.
  connect(dialog, &UpdateOfferDialog::installRequested, this, [this, dialog] { install(dialog); });
  dialog->open();
  const std::optional<int> result = co_await signalOrGone(dialog.data(), &QDialog::finished);
  // Deleting the dialog cancels a download it started. Gone: it is being
  // destroyed with its window and must not be touched.
  if (result) dialog->deleteLater();
}

QCoro::Task<> UpdateFlow::install(QPointer<UpdateOfferDialog> dialog) {
  if (installing_ || !dialog) co_return;
  const QPointer<UpdateFlow> self(this);
  // Taken now, because the messages after the download need a parent even if the dialog is gone by
  // then.
  QPointer<QWidget> window = dialog->parentWidget();
  installing_ = true;
  dialog->showDownloading(true);
  auto progress = [dialog](qint64 received, qint64 total) {
    if (dialog) dialog->showProgress(received, total);
  };
  const FetchedInstaller fetched = co_await checker_.fetchInstaller(state_.setupUrl, progress, dialog.data());
  if (!self) co_return;
  // Cleared on every outcome, so the offer can start another download after a failure.
  installing_ = false;
  if (dialog) dialog->showDownloading(false);
  switch (fetched.outcome) {
    case InstallerFetch::Cancelled:
    case InstallerFetch::DownloadFailed:
      // The offer stays open; the user may try again or close it.
      co_return;
    case InstallerFetch::NotVerified:
      co_await showUpdateMessage(window, "update_not_verified_dialog", "Update",
                                 "The downloaded update could not be verified and was not started.");
      co_return;
    case InstallerFetch::Verified:
      break;
  }
  // Reached only with a verified installer; the other outcomes have returned above.
  if (!desktopOpener().open(fetched.path)) {
    // Exiting now would leave the user with neither the application nor the installer.
    co_await showUpdateMessage(window, "update_not_started_dialog", "Update",
                               "The update was downloaded to " + fetched.path + " but could not be started.");
    co_return;
  }
  quit_(0);
}

}  // namespace zirn
