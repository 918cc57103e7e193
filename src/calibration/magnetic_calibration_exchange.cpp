/*
 * Carries out the magnetic calibration's exchange with the sensor and hands the numbers between
 * its stages. Reconfiguration must succeed before samples are collected; the collected samples go
 * by value to a pool thread, and the solution comes back to be stored in the state, packed and
 * sent. Replies decide the outcome only during reconfiguration, while later ones are merely
 * consumed. The coroutines hold references to the state and the link section across their waits,
 * so both must outlive them.
 */
#include "calibration/magnetic_calibration_exchange.h"

#include "calibration/calibration_steps.h"
#include "state/console_log.h"
#include "serial/sensor_commands.h"
#include "serial/sensor_link.h"
#include "serial/settings_commands.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace zirn {

namespace {

using Solved = std::optional<Outcome<CalibrationSolution>>;

// A dropped reply is still read in full: left in the port, it would be
// taken for the answer to the next command.
QCoro::Task<> writeAndDropReply(LinkSection& section, std::string command) {
  co_await section.query(std::move(command), kReconfigurationReadBytes, kReconfigurationReadTimeoutMs);
}

void clearSampleLists(AppState& state) {
  for (std::vector<double>* list : {&state.calibration.collected_mag_x, &state.calibration.collected_mag_y, &state.calibration.collected_mag_z, &state.calibration.collected_acc_x,
                                    &state.calibration.collected_acc_y, &state.calibration.collected_acc_z})
    list->clear();
}

// The samples `collection` took since the lists were last brought up to it.
void storeNewSamples(AppState& state, const MagneticSampleCollection& collection) {
  // The length of collected_mag_x marks how far the copy has come: with 5 stored and 7 collected,
  // only indexes 5 and 6 are added. The six lists must therefore grow and be cleared together.
  const CalibrationSamples& s = collection.samples();
  for (std::size_t i = state.calibration.collected_mag_x.size(); i < s.magX.size(); ++i) {
    state.calibration.collected_mag_x.push_back(s.magX[i]);
    state.calibration.collected_mag_y.push_back(s.magY[i]);
    state.calibration.collected_mag_z.push_back(s.magZ[i]);
    state.calibration.collected_acc_x.push_back(s.accX[i]);
    state.calibration.collected_acc_y.push_back(s.accY[i]);
    state.calibration.collected_acc_z.push_back(s.accZ[i]);
  }
  if (const std::optional<ImuSample>& latest = collection.latest()) {
    state.samples.mag_x = latest->mag_x, state.samples.mag_y = latest->mag_y, state.samples.mag_z = latest->mag_z;
    state.samples.acc_x = latest->acc_x, state.samples.acc_y = latest->acc_y, state.samples.acc_z = latest->acc_z;
    state.samples.temperature = latest->temperature;
  }
}

QFuture<Solved> startSolving(CalibrationSamples samples) {
  // QPromise cannot be copied, so it is shared with the job. That also keeps it alive after this
  // function returns, until the job has finished it.
  auto promise = std::make_shared<QPromise<Solved>>();
  QFuture<Solved> done = promise->future();
  promise->start();
  // The job owns its samples, so the solver reads nothing the UI thread could change meanwhile.
  QThreadPool::globalInstance()->start([promise, samples = std::move(samples)] {
    promise->addResult(Solved(solveCalibration(samples.lists())));
    promise->finish();
  });
  return done;
}

}  // namespace

QCoro::Task<bool> reconfigureForCalibration(AppState& state, LinkSection& section) {
  co_await writeAndDropReply(section, stopCommand());
  for (const ReconfigurationStep& step : magneticReconfigurationSteps()) {
    const Reply reply =
        co_await section.query(step.command, kReconfigurationReadBytes, kReconfigurationReadTimeoutMs);
    // An incomplete reply stops the sequence just like a wrong one: "$OUTCONF,0," is not waited on
    // any further.
    if (judgeReply(reply.text, step.expected_reply) != ReplyVerdict::Match) {
      logError(state.console, step.error);
      co_return false;
    }
  }
  co_return true;
}

void showAwaitingReconnect(AppState& state) {
  state.settings.odr = 16.0;
  state.settings.mag_usage = true;
  state.settings.mag_usage_label = "True";
  state.settings.odr_label = "Calibration";
  state.settings.speed_type_label = "Calibration";
  state.scan.selected_port_label = "Please Scan and Reconnect Sensor";
}

QCoro::Task<> collectCalibrationSamples(AppState& state, LinkSection& section, MagneticSampleCollection& collection,
                                        const std::function<void()>& progress) {
  section.write(goCommand());
  const auto go_time = std::chrono::steady_clock::now();
  // The lists must be empty before the first storeNewSamples, which takes their length as its
  // position in the new collection.
  clearSampleLists(state);
  while (collection.running()) {
    const std::string text = co_await section.read(ImuSampleReader::kReadBytes, ImuSampleReader::kReadTimeoutMs);
    const std::chrono::duration<double> since_go = std::chrono::steady_clock::now() - go_time;
    // Empty text is fed as well, because the collection counts failed reads and measures silence
    // only inside feed. A cancellation during a read takes effect once that read returns.
    collection.feed(text, since_go.count());
    storeNewSamples(state, collection);
    if (progress) progress();
  }
}

QCoro::Task<Outcome<CalibrationSolution>> solveOffTheUiThread(CalibrationSamples samples) {
  QFuture<Solved> solving = startSolving(std::move(samples));
  Solved solved = co_await solving;
  // The optional holds a value here, since startSolving adds its result before it marks the
  // promise finished.
  co_return std::move(*solved);
}

QCoro::Task<Outcome<QByteArray>> storeAndPack(AppState& state, const CalibrationSolution& solution) {
  state.calibration.mag_offset = solution.mag.offset;
  state.calibration.mag_matrix = solution.mag.shape;
  state.calibration.acc_offset = solution.acc.offset;
  state.calibration.acc_matrix = solution.acc.shape;
  // Packing reads the matrix and offset from the state, not from `solution`, so these assignments
  // must come first. `solution` is not touched after the first pause.
  state.calibration.mag_aligned_matrix = solution.alignment.matrix;
  co_await waitFor(200ms);
  Outcome<QByteArray> block = packCoefficientBlock(state.calibration);
  co_await waitFor(200ms);
  co_return block;
}

// The block is taken by value so that its bytes stay alive across the pauses. Replies are not
// judged, so returning normally does not show that the sensor accepted the coefficients.
QCoro::Task<> sendCoefficientBlock(LinkSection& section, QByteArray block) {
  section.write(commands::setCalibCoeff());
  co_await waitFor(10ms);
  // The explicit size is needed because the block can hold zero bytes, as 1.0 does, and a C string
  // would end at the first one.
  section.write(std::string_view(block.constData(), std::size_t(block.size())));
  co_await waitFor(1ms);
  section.write(commands::endCalibCoeff());
  co_await waitFor(100ms);
  co_await writeAndDropReply(section, stopCommand());
  co_await waitFor(10ms);
  co_await writeAndDropReply(section, commands::setRawData(false));
  // Saving comes last, after the coefficients and the raw data setting have been sent.
  co_await writeAndDropReply(section, commands::saveCal());
}

}  // namespace zirn
