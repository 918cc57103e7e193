#include "calibration/widgets/magnetic_calibration_flow.h"

#include "calibration/answer_dropping_write.h"
#include "calibration/field_spread.h"
#include "calibration/magnetic_calibration_exchange.h"
#include "calibration/widgets/magnetic_calibration_dialogs.h"
#include "connection/device_session.h"
#include "serial/sensor_commands.h"
#include "state/workflow_wait.h"

#include <QPointer>

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

// The progress dialog from the start of the collection until the run
// closes it, or until the run ends in any other way (a pulled cable).
class ProgressDialogWhileRunning {
 public:
  explicit ProgressDialogWhileRunning(QWidget* parent) : dialog_(new MagneticCalibrationProgressDialog(parent)) {
    dialog_->open();
  }
  ~ProgressDialogWhileRunning() { close(); }
  ProgressDialogWhileRunning(const ProgressDialogWhileRunning&) = delete;
  ProgressDialogWhileRunning& operator=(const ProgressDialogWhileRunning&) = delete;

  MagneticCalibrationProgressDialog* operator->() const { return dialog_; }
  MagneticCalibrationProgressDialog* get() const { return dialog_; }

  // Cancel, and the dialog going with its window, both stop the run.
  template <typename Stop>
  void onStop(Stop stop) {
    QObject::connect(dialog_, &MagneticCalibrationProgressDialog::cancelRequested, dialog_, stop);
    gone_ = QObject::connect(dialog_, &QObject::destroyed, stop);
  }

  void close() {
    QObject::disconnect(gone_);
    if (!dialog_) return;
    // Its Cancel may no longer reach a run that has ended.
    QObject::disconnect(dialog_, &MagneticCalibrationProgressDialog::cancelRequested, nullptr, nullptr);
    dialog_->done(QDialog::Accepted);
    dialog_->deleteLater();
    dialog_ = nullptr;
  }

 private:
  QPointer<MagneticCalibrationProgressDialog> dialog_;
  QMetaObject::Connection gone_;
};

QCoro::Task<> showFailure(QWidget* parent) {
  co_await showMagneticCalibrationMessage(parent, kCalibrationFailedDialog, kCalibrationFailedText);
}

// The run after "Yes", holding the port from the first "$STOP" to its last
// dialog, so that no other write comes between its steps.
QCoro::Task<> calibrate(DeviceSession& session, QWidget* parent) {
  AppState& state = session.state;
  // The run outlives a window closed meanwhile; it then shows nothing more.
  const QPointer<QWidget> window = parent;
  LinkSection section = co_await session.link.exclusive();
  // The replies below are this run's alone, and no listener comes back
  // after it: the sensor is left for the user to reconnect.
  session.link.stopListening();

  const bool configured = co_await reconfigureForCalibration(state, section);
  showAwaitingReconnect(state);
  if (!window) co_return;
  if (!configured) {
    co_await showMagneticCalibrationMessage(window, kConfigurationErrorDialog, kConfigurationErrorText);
    co_return;
  }

  MagneticSampleCollection collection(0.0);
  bool cancelled = false;
  ProgressDialogWhileRunning progress(window);
  progress.onStop([&] {
    cancelled = true;
    collection.cancel();
  });
  co_await waitFor(500ms);

  if (!cancelled) {
    co_await collectCalibrationSamples(state, section, collection, [&] {
      if (progress.get()) progress->showProgress(collection.callsMade(), collection.sampleCount());
    });
  }
  if (collection.end() == MagneticSampleCollection::End::Silent) {
    // A run leaves the sensor stopped, whatever its end.
    section.write(stopCommand());
    progress.close();
    if (window) co_await showFailure(window);
    co_return;
  }

  Outcome<CalibrationSolution> solution = CalibrationError{"cancelled"};
  Outcome<QByteArray> block = CalibrationError{"cancelled"};
  if (!cancelled) solution = co_await solveOffTheUiThread(collection.samples());
  if (!cancelled && solution) block = co_await storeAndPack(state, solution.value());
  if (cancelled) {
    section.write(stopCommand());
    co_return;
  }
  if (!block) {
    section.write(stopCommand());
    progress.close();
    if (window) co_await showFailure(window);
    co_return;
  }

  if (progress.get()) progress->setCancellable(false);
  co_await sendCoefficientBlock(section, block.value());
  progress.close();
  if (!window || !co_await waitFor(200ms, *window)) co_return;
  // Made before the co_await: GCC 12 destroys a temporary of a conditional
  // inside a co_await expression twice.
  QString note;
  if (const std::optional<FieldSpread> spread = fieldSpread(collection.samples(), solution.value()))
    note = QString::fromStdString(fieldSpreadText(*spread));
  co_await showMagneticCalibrationMessage(window, kReconnectDialog, kReconnectText, note);
}

}  // namespace

QCoro::Task<> runMagneticCalibration(DeviceSession& session, QWidget* dialogParent) {
  if (!session.state.connection.sensor_connected) co_return;
  if (!co_await askToStartMagneticCalibration(dialogParent, session.link)) co_return;
  try {
    co_await calibrate(session, dialogParent);
  } catch (const PortError&) {
    // The listener was off, so nothing else has reported the loss.
    reportLostDuringExchange(session);
  }
}

}  // namespace zirn
