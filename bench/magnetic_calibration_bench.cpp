// The magnetic calibration in real time against the in-process virtual
// sensor, its dialogs answered as a user answers them: how long a run takes
// (most of it the 500 samples at 16 Hz), and the longest the UI thread went
// without running its event loop meanwhile, solving included.
#include "bench_application.h"
#include "calibration/widgets/magnetic_calibration_flow.h"
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "simulator/simulated_port_system.h"
#include "ui_stall_probe.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Presses "Yes" on the question and "OK" on the closing message.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(QWidget& window) {
    QObject::connect(&timer_, &QTimer::timeout, [&window] {
      for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (!dialog->isVisible()) continue;
        for (const char* name : {"magnetic_calibration_yes_button", "magnetic_calibration_ok_button"})
          if (auto* button = dialog->findChild<QAbstractButton*>(name)) button->click();
      }
    });
    timer_.start(20);
  }

 private:
  QTimer timer_;
};

void BM_MagneticCalibrationRun(benchmark::State& st) {
  benchApplication();
  double stall = 0;
  for (auto _ : st) {
    auto system = std::make_shared<zirn::sim::SimulatedPortSystem>();
    zirn::DeviceSession session(system);
    QCoro::waitFor(zirn::connectToSensor(session, "SIM1"));
    QWidget window;
    window.show();
    DialogAnswerer answerer(window);
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(zirn::runMagneticCalibration(session, &window));
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
    if (!system->savedSettings("SIM1").mag_calibrated) st.SkipWithError("the sensor stored no calibration");
  }
  st.counters["longest_ui_stall_ms"] = stall;
}
BENCHMARK(BM_MagneticCalibrationRun)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
