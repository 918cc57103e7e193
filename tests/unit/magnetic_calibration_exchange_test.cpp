// The magnetic calibration's exchanges with a scripted port, without a
// display: what is written and read in which order, with which pauses, and
// what each step leaves in the state.
#include "calibration/magnetic_calibration_exchange.h"

#include "connection/device_session.h"
#include "scripted_port.h"
#include "simulated_calibration_samples.h"
#include "state/app_state.h"
#include "text/number_text.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::ScriptedPort;

// An open link to a scripted COM3 that knows the reply to each reconfiguration step. $STOP has no
// reply here, so a test that needs one adds it.
struct Linked {
  Linked() {
    session.link.open("COM3");
    port->answer("$SETRAWDATA,1\r\n", "$RAWDATA,1\r\n");
    port->answer("$SETOUTCONF,0,1\r\n", "$OUTCONF,0,1\r\n");
    port->answer("$SETODR,64,64\r\n", "$OK\r\n");
    port->answer("$SETMAGUSE,1\r\n", "$MAGUSE,1\r\n");
  }
  // Members are initialised in the order of their declaration: the port system first, then its
  // port, then the session that uses the system, and last the reference into the session. Moving
  // one up would use a member before it exists.
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  std::shared_ptr<ScriptedPort> port = ports->add("COM3");
  DeviceSession session{ports};
  AppState& state = session.state;
};

// QCoro::waitFor wants a result it can make empty first.
template <class T>
QCoro::Task<std::optional<T>> optionally(QCoro::Task<T> task) {
  // The result is moved into an optional, which can be empty without T having a default
  // constructor. Callers dereference the optional once waitFor returns.
  co_return co_await std::move(task);
}

// The section is a local of the coroutine, so it is held across every suspension until the
// exchange has ended. The fixture is taken by reference and must outlive the task, which it does
// because the tests wait for it.
QCoro::Task<bool> reconfigure(Linked& l) {
  LinkSection section = co_await l.session.link.exclusive();
  co_return co_await reconfigureForCalibration(l.state, section);
}

TEST(MagneticCalibrationExchange, ReconfigurationWritesEachStepThenReadsItsReply) {
  Linked l;
  EXPECT_TRUE(QCoro::waitFor(reconfigure(l)));
  EXPECT_EQ(l.port->events(),
            (std::vector<std::string>{"write $STOP\r\n", "read 600", "write $SETRAWDATA,1\r\n", "read 600",
                                      "write $SETOUTCONF,0,1\r\n", "read 600", "write $SETODR,64,64\r\n", "read 600",
                                      "write $SETMAGUSE,1\r\n", "read 600"}));
  // Every read of the reconfiguration uses the same limits, while the collection below passes 10
  // instead of 100.
  for (const auto& request : l.port->read_requests) EXPECT_EQ(request, std::make_pair(std::size_t(600), 100));
  // The exchange leaves no entry in the console.
  EXPECT_EQ(l.state.console.all.appends(), 0u);
}

TEST(MagneticCalibrationExchange, TheStopReplyIsDroppedNotTakenForTheFirstStep) {
  Linked l;
  // A sensor that was streaming may still deliver a data line after $STOP. If that line were taken
  // as the reply to $SETRAWDATA,1, it would not match and the reconfiguration would fail.
  l.port->answer("$STOP\r\n", "$IMU,1,2,3\r\n");  // the stream's last line
  EXPECT_TRUE(QCoro::waitFor(reconfigure(l)));
}

// The block is taken by value, so it lives in the coroutine's frame and stays valid while the task
// waits for the section.
QCoro::Task<> send(Linked& l, QByteArray block) {
  LinkSection section = co_await l.session.link.exclusive();
  co_await sendCoefficientBlock(section, std::move(block));
}

TEST(MagneticCalibrationExchange, TheBlockGoesInOneWriteBetweenItsHeaderAndItsEndWithThePauses) {
  Linked l;
  QByteArray block(48, '\0');
  // Bytes 5 and 6 form a line end inside the block and the others lie between 200 and 247. The
  // block must therefore be sent as raw bytes, neither split at the line end nor converted as
  // text.
  for (int i = 0; i < 48; ++i) block[i] = char(i == 5 ? '\r' : i == 6 ? '\n' : 200 + i);
  QElapsedTimer clock;
  clock.start();
  QCoro::waitFor(send(l, block));
  const qint64 took = clock.elapsed();
  // The header, the block and its end follow each other without a read between them. The commands
  // after them are each followed by one read, and the sending goes on although no reply is
  // scripted for them.
  EXPECT_EQ(l.port->events(),
            (std::vector<std::string>{"write $SETCALIBCOEFF\r\n", "write " + block.toStdString(), "write \r\n",
                                      "write $STOP\r\n", "read 600", "write $SETRAWDATA,0\r\n", "read 600",
                                      "write $SAVECAL\r\n", "read 600"}));
  // 10 + 1 + 100 + 10 ms of pauses; the scripted reads take no time.
  EXPECT_GE(took, 121);
}

// Starts a collection and cancels it once `samples` have come.
QCoro::Task<> collect(Linked& l, MagneticSampleCollection& collection, std::size_t cancel_at) {
  LinkSection section = co_await l.session.link.exclusive();
  // The collection is ended from inside its own callback, as soon as enough values have come. The
  // captured references stay valid because this coroutine is suspended until the collection
  // returns.
  co_await collectCalibrationSamples(l.state, section, collection, [&] {
    if (collection.samples().magX.size() >= cancel_at) collection.cancel();
  });
}

TEST(MagneticCalibrationExchange, CollectionJoinsLinesAcrossReadsAndKeepsTheLatestValues) {
  Linked l;
  // These values must be gone afterwards: the check below expects exactly thirty new ones.
  l.state.calibration.collected_mag_x = {1.0, 2.0};  // an earlier run's
  // The fourth to sixth numbers are magnetic, the next three are acceleration and the last is the
  // temperature. A line has 56 bytes, so a 600-byte read ends 40 bytes into the eleventh line, and
  // the rest of that line comes with the next read.
  const std::string line = "$IMU,0.1,0.2,0.3,312.5,-80.25,41,0.01,-0.02,-0.99,24.5\r\n";
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += line;
  l.port->answer("$GO\r\n", lines);  // 600-byte reads end mid-line
  MagneticSampleCollection collection(0.0);
  QCoro::waitFor(collect(l, collection, 30));
  // Cancelling writes nothing more to the port, not even a $STOP.
  EXPECT_EQ(l.port->writes(), std::vector<std::string>{"$GO\r\n"});
  EXPECT_EQ(l.state.calibration.collected_mag_x, std::vector<double>(30, 312.5));
  EXPECT_EQ(l.state.calibration.collected_acc_z, std::vector<double>(30, -0.99));
  EXPECT_EQ(l.state.samples.mag_y, -80.25);
  EXPECT_EQ(l.state.samples.acc_x, 0.01);
  EXPECT_EQ(l.state.samples.temperature, 24.5);
  for (const auto& request : l.port->read_requests) EXPECT_EQ(request, std::make_pair(std::size_t(600), 10));
}

TEST(MagneticCalibrationExchange, StoreAndPackFillsTheCalibrationFieldsAndPacksFromThem) {
  Linked l;
  const CalibrationSamples samples = testing::simulatedSensorSamples(200);
  const auto solution = solveCalibration(samples.lists());
  // The solution is used from here on, so a failure has to end the test at this point.
  ASSERT_TRUE(solution.ok()) << solution.error();
  QElapsedTimer clock;
  clock.start();
  const auto block = *QCoro::waitFor(optionally(storeAndPack(l.state, solution.value())));
  EXPECT_GE(clock.elapsed(), 400) << "two 200 ms pauses";
  ASSERT_TRUE(block.ok()) << block.error();
  // The block is packed from the fields stored in the state. Its equality with the solver's own
  // block shows that storing them lost nothing.
  EXPECT_EQ(block.value(), solution->block);
  EXPECT_EQ(l.state.calibration.coefficient_block, solution->block);
  // The solver's matrices are converted to dynamically sized ones for the comparison, with complex
  // elements for the accelerometer's shape.
  EXPECT_EQ(l.state.calibration.mag_aligned_matrix, Eigen::MatrixXd(solution->alignment.matrix));
  EXPECT_EQ(l.state.calibration.mag_offset, Eigen::MatrixXd(solution->mag.offset));
  EXPECT_EQ(l.state.calibration.acc_matrix, Eigen::MatrixXcd(solution->acc.shape));
}

TEST(MagneticCalibrationExchange, AwaitedSolvingGivesTheSolverAnswer) {
  const CalibrationSamples samples = testing::simulatedSensorSamples(100);
  const auto off = *QCoro::waitFor(optionally(solveOffTheUiThread(samples)));
  const auto here = solveCalibration(samples.lists());
  ASSERT_TRUE(off.ok());
  // The same samples must give identical bytes wherever they are solved.
  EXPECT_EQ(off->block, here->block);
  // Solving without samples ends in a failed result that the caller can test, not in an exception.
  EXPECT_FALSE(QCoro::waitFor(optionally(solveOffTheUiThread(CalibrationSamples{})))->ok());
}

}  // namespace
}  // namespace zirn
