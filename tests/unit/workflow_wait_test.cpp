// Waits that end when what they wait on is destroyed: the workflow returns
// and its frames are freed instead of staying suspended until the program ends.
#include "state/workflow_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zirn {
namespace {

using namespace std::chrono_literals;

// A sender with a public signal of one argument and one of none: the
// question's answer and its end.
using Answering = QVariantAnimation;
constexpr auto kAnswered = &QVariantAnimation::currentLoopChanged;
constexpr auto kDone = &QVariantAnimation::finished;

// Lives in a workflow's frame: counts the frames not yet freed.
int g_live_frames = 0;
struct FrameProbe {
  FrameProbe() { ++g_live_frames; }
  ~FrameProbe() { --g_live_frames; }
  FrameProbe(const FrameProbe&) = delete;
  FrameProbe& operator=(const FrameProbe&) = delete;
};

// The answer step was reached and its sender went first.
const std::optional<std::optional<int>> kGoneAnswer{std::optional<int>{}};

struct Steps {
  int taken = 0;
  std::optional<bool> paused_fully;
  std::optional<std::optional<int>> answer;
  std::optional<bool> done;
};

// Step lists like a workflow's: a pause, then an answer, then a last signal.
QCoro::Task<> pauseThenAsk(Steps& steps, QObject& window, Answering* question) {
  FrameProbe probe;
  steps.paused_fully = co_await waitFor(5ms, window);
  if (!*steps.paused_fully) co_return;
  ++steps.taken;
  steps.answer = co_await signalOrGone(question, kAnswered);
  if (!*steps.answer) co_return;
  ++steps.taken;
  steps.done = co_await signalOrGone(question, kDone);
  if (*steps.done) ++steps.taken;
}

// The outer workflow of the one above, so a nested frame is counted too.
QCoro::Task<> workflow(Steps& steps, QObject& window, Answering* question) {
  FrameProbe probe;
  co_await pauseThenAsk(steps, window, question);
}

void processEventsUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class WorkflowWait : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(g_live_frames, 0);
    EXPECT_EQ(suspendedWorkflowWaits(), 0);
  }
};

TEST_F(WorkflowWait, APauseWhoseOwnerIsDestroyedEndsAtOnceAndFreesTheFrames) {
  auto window = std::make_unique<QObject>();
  Answering question;
  Steps steps;
  workflow(steps, *window, &question);
  ASSERT_EQ(g_live_frames, 2);
  EXPECT_EQ(suspendedWorkflowWaits(), 1);
  window.reset();
  // No event loop ran: the destruction alone ended the workflow.
  EXPECT_EQ(g_live_frames, 0);
  EXPECT_EQ(steps.paused_fully, false);
  EXPECT_EQ(steps.taken, 0);
}

TEST_F(WorkflowWait, APauseWithItsOwnerAliveRunsItsWholeLength) {
  QObject window;
  auto question = std::make_unique<Answering>();
  Steps steps;
  QElapsedTimer clock;
  clock.start();
  workflow(steps, window, question.get());
  processEventsUntil([&] { return steps.taken == 1; });
  EXPECT_GE(clock.elapsed(), 5);
  EXPECT_EQ(steps.paused_fully, true);
  EXPECT_EQ(g_live_frames, 2);
  question.reset();
  EXPECT_EQ(g_live_frames, 0);
}

// Each row: how far the workflow got before its question was destroyed.
struct GoneCase {
  const char* name;
  int answers_given;  // 0: gone while asking, 1: gone while waiting for done, 2: all given
  int steps_expected;
};

class SignalOrGoneTable : public ::testing::TestWithParam<GoneCase> {
 protected:
  void TearDown() override {
    EXPECT_EQ(g_live_frames, 0);
    EXPECT_EQ(suspendedWorkflowWaits(), 0);
  }
};

TEST_P(SignalOrGoneTable, TheWorkflowEndsAtTheStepWhoseSenderWent) {
  const GoneCase& row = GetParam();
  QObject window;
  auto question = std::make_unique<Answering>();
  Steps steps;
  workflow(steps, window, question.get());
  processEventsUntil([&] { return steps.taken == 1; });
  ASSERT_EQ(steps.taken, 1);
  if (row.answers_given >= 1) {
    emit question->currentLoopChanged(7);
    processEventsUntil([&] { return steps.taken == 2; });
    ASSERT_EQ(steps.answer, std::optional<int>(7));
  }
  if (row.answers_given >= 2) {
    emit question->finished();
    processEventsUntil([&] { return steps.taken == 3; });
  }
  question.reset();
  EXPECT_EQ(steps.taken, row.steps_expected);
  if (row.answers_given == 0) {
    EXPECT_EQ(steps.answer, kGoneAnswer);
  }
  if (row.answers_given == 1) {
    EXPECT_EQ(steps.done, false);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, SignalOrGoneTable,
                         ::testing::Values(GoneCase{"GoneWhileAsking", 0, 1}, GoneCase{"GoneBeforeDone", 1, 2},
                                           GoneCase{"AllAnswered", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkflowWait, ASenderAlreadyGoneEndsTheWaitAtOnce) {
  QObject window;
  Steps steps;
  workflow(steps, window, nullptr);
  processEventsUntil([&] { return g_live_frames == 0; });
  EXPECT_EQ(steps.taken, 1);
  EXPECT_EQ(steps.answer, kGoneAnswer);
}

TEST_F(WorkflowWait, ASignalEmittedJustBeforeItsSenderIsDestroyedCountsAsGone) {
  // The value is delivered through the event loop; a sender destroyed first
  // takes it along, and the workflow must not wait for it forever.
  QObject window;
  auto question = std::make_unique<Answering>();
  Steps steps;
  workflow(steps, window, question.get());
  processEventsUntil([&] { return steps.taken == 1; });
  emit question->currentLoopChanged(3);
  question.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(steps.taken, 1);
  EXPECT_EQ(steps.answer, kGoneAnswer);
}

TEST_F(WorkflowWait, ASignalSentTwiceBeforeTheLoopRunsResumesTheWorkflowOnce) {
  // Both are queued before the first is delivered (a double click while the
  // loop is busy); the second must not reach the workflow's next wait.
  QObject window;
  auto question = std::make_unique<Answering>();
  Steps steps;
  workflow(steps, window, question.get());
  processEventsUntil([&] { return steps.taken == 1; });
  emit question->currentLoopChanged(3);
  emit question->currentLoopChanged(4);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(steps.answer, std::optional<std::optional<int>>(3));
  EXPECT_EQ(steps.taken, 2);
  EXPECT_FALSE(steps.done.has_value()) << "the second answer ended the wait for the last signal";
  question.reset();
  processEventsUntil([&] { return g_live_frames == 0; });
  EXPECT_EQ(steps.done, false);
}

}  // namespace
}  // namespace zirn
