#include "state/workflow_wait.h"

#include <QCoroTimer>

namespace zirn {

namespace {
double g_scale = 1.0;
}

void setWorkflowTimeScale(double scale) { g_scale = scale; }
double workflowTimeScale() { return g_scale; }

QCoro::Task<> waitFor(std::chrono::milliseconds duration) {
  const auto scaled = std::chrono::milliseconds(static_cast<long long>(duration.count() * g_scale));
  co_await QCoro::sleepFor(scaled);
}

}  // namespace zirn
