#pragma once
// The update check as the user meets it: the alert after the window is
// built, the Check For Updates button, and installing a newer release.

#include "update/update_check.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>
#include <functional>

class QIcon;
class QToolButton;
class QWidget;

namespace zirn {

class UpdateOfferDialog;

// What the button does to the sensor's port, kept apart so the port's owner
// can change without touching the update check.
struct UpdatePortActions {
  // With a sensor connected: writes "$STOP\r\n" unlogged, then reads and
  // discards up to 600 bytes for up to 1000 ms. Without one: nothing.
  std::function<QCoro::Task<>()> stopStreamSilently;
};

// Ends the application with an exit code after the installer was started.
using QuitApplication = std::function<void(int exit_code)>;

class UpdateFlow : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAlertDelay{700};

  UpdateFlow(UpdateChecker& checker, UpdateState& state, UpdatePortActions ports, QuitApplication quit,
             QObject* parent = nullptr);

  // The Check For Updates button; a click runs checkForUpdates().
  QToolButton* makeButton(const QIcon& icon, QWidget* parent);

  // Called after each build of the home screen: the alert, kAlertDelay later.
  QCoro::Task<> alertLater(QPointer<QWidget> window);
  // The offer to install, when a newer version is known and not ignored.
  QCoro::Task<> showAlert(QPointer<QWidget> window);
  QCoro::Task<> checkForUpdates(QPointer<QWidget> window);

 private:
  QCoro::Task<> runOffer(UpdateOfferDialog* dialog);
  QCoro::Task<> install(QPointer<UpdateOfferDialog> dialog);

  UpdateChecker& checker_;
  UpdateState& state_;
  UpdatePortActions ports_;
  QuitApplication quit_;
  // A second press while a check runs, or a second download, is ignored:
  // both would write the same files.
  bool checking_ = false;
  bool installing_ = false;
};

}  // namespace zirn
