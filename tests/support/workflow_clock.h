#pragma once
// Runs the workflows' waits on a shorter clock for the length of a test.

#include "state/workflow_wait.h"

namespace zirn::testing {

class FastWorkflowClock {
 public:
  explicit FastWorkflowClock(double scale = 0.02) : previous_(workflowTimeScale()) { setWorkflowTimeScale(scale); }
  ~FastWorkflowClock() { setWorkflowTimeScale(previous_); }
  FastWorkflowClock(const FastWorkflowClock&) = delete;
  FastWorkflowClock& operator=(const FastWorkflowClock&) = delete;

 private:
  double previous_;
};

}  // namespace zirn::testing
