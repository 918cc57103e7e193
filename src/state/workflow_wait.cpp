#include "state/workflow_wait.h"

#include <QCoroSignal>
#include <QTimer>

namespace zirn {

namespace {
double g_scale = 1.0;
}

void setWorkflowTimeScale(double scale) { g_scale = scale; }
double workflowTimeScale() { return g_scale; }

QCoro::Task<> waitFor(std::chrono::milliseconds duration) {
  const auto scaled = std::chrono::milliseconds(static_cast<long long>(duration.count() * g_scale));
  // A precise timer: a coarse one may end a stated pause up to 5 % early.
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  timer.start(scaled);
  co_await qCoro(&timer, &QTimer::timeout);
}

}  // namespace zirn
