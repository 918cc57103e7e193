/*
 * Makes port handles and runs one write-then-read exchange on a pool thread, handing the reply or
 * the PortError back to the awaiting coroutine through a future.
 */
#include "serial/port_io.h"

#include "state/app_state.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <optional>

namespace zirn {

std::shared_ptr<SerialPort> create_port(AppState& state, const std::string& name) {
  if (!state.port_system) return std::make_shared<PlaceholderPort>();
  return state.port_system->createPort(name);
}

namespace {
// Carries a PortError across threads as a value, to be thrown again after the await.
struct Exchanged {
  std::string bytes;
  std::optional<PortError> error;
};
}  // namespace

QCoro::Task<std::string> exchange_off_thread(std::shared_ptr<SerialPort> port, std::string command,
                                             std::size_t max_bytes, int timeout_ms) {
  auto promise = std::make_shared<QPromise<Exchanged>>();
  QFuture<Exchanged> done = promise->future();
  promise->start();
  // The lambda holds its own copies of the port and command, so both last through the worker's
  // blocking calls.
  QThreadPool::globalInstance()->start([promise, port, command, max_bytes, timeout_ms] {
    Exchanged result;
    try {
      port->write(command);
      result.bytes = port->read(max_bytes, timeout_ms);
    } catch (const PortError& e) {
      result.error = e;
    }
    promise->addResult(std::move(result));
    promise->finish();
  });
  Exchanged result = co_await done;
  if (result.error) throw *result.error;
  co_return std::move(result.bytes);
}

}  // namespace zirn
