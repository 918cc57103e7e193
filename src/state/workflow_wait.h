#pragma once
// Every pause in a workflow goes through here, so tests can run the
// workflows on a shorter clock without changing their steps.

#include <QCoroTask>

#include <chrono>

namespace zirn {

// 1.0 in the application; tests may shrink it (0.1 makes a 500 ms wait 50 ms).
void setWorkflowTimeScale(double scale);
double workflowTimeScale();

QCoro::Task<> waitFor(std::chrono::milliseconds duration);

}  // namespace zirn
