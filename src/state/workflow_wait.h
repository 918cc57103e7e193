#pragma once
// Every pause in a workflow goes through here, so tests can run the
// workflows on a shorter clock without changing their steps. Waiting for a
// window, dialog or reply goes through here too: when the thing waited on
// is destroyed the wait ends with "gone", so the workflow returns instead of
// staying suspended (and allocated) for the rest of the program.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace zirn {

// 1.0 in the application; tests may shrink it (0.1 makes a 500 ms wait 50 ms).
void setWorkflowTimeScale(double scale);
double workflowTimeScale();

QCoro::Task<> waitFor(std::chrono::milliseconds duration);
// The same pause, ended early when `owner` is destroyed: true when the whole
// pause passed, false when the owner went first.
QCoro::Task<bool> waitFor(std::chrono::milliseconds duration, const QObject& owner);

// How many awaits of this file are suspended right now; a finished or
// abandoned workflow leaves none behind.
int suspendedWorkflowWaits();

namespace detail {

void countSuspendedWait(int change);

// Resumes its coroutine exactly once: with the signal's value, or with
// nothing when the sender is destroyed first (synchronously then: the event
// loop may never run again, e.g. while the application closes). A widget
// sends destroyed() from its own destructor, before QPointers to it are
// cleared: after "gone" the workflow must not touch the sender at all.
template <typename Value>
class SignalOrGone {
 public:
  template <typename Sender, typename Signal>
  SignalOrGone(Sender* sender, Signal signal) : sender_(sender) {
    connect_signal_ = [sender, signal](SignalOrGone* self) {
      // Queued: the sender finishes its own emission before the workflow goes on.
      // A second emission queued before the first is delivered still arrives
      // after the disconnect, when this awaiter may be gone: it finds the
      // wait over.
      return QObject::connect(
          sender, signal, sender,
          [self, waiting = self->waiting_flag_](auto... args) {
            if (*waiting) self->finish(Value{args...});
          },
          Qt::QueuedConnection);
    };
  }
  // Moved only before it suspends (GCC moves the awaiter into the frame);
  // the connections made then point at its final place.
  SignalOrGone(SignalOrGone&&) = default;
  SignalOrGone& operator=(SignalOrGone&&) = delete;
  ~SignalOrGone() {
    if (waiting_flag_) *waiting_flag_ = false;
    disconnect();
  }

  bool await_ready() const noexcept { return sender_.isNull(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    waiting_ = waiting;
    countSuspendedWait(+1);
    fired_ = connect_signal_(this);
    gone_ = QObject::connect(sender_.data(), &QObject::destroyed, [this] { finish(std::nullopt); });
  }
  std::optional<Value> await_resume() { return std::move(result_); }

 private:
  void disconnect() {
    QObject::disconnect(fired_);
    QObject::disconnect(gone_);
  }
  void finish(std::optional<Value> result) {
    *waiting_flag_ = false;
    disconnect();
    result_ = std::move(result);
    countSuspendedWait(-1);
    // Nothing of this object may be touched after the resume: the workflow
    // may end and free the frame holding it.
    std::exchange(waiting_, {}).resume();
  }

  QPointer<QObject> sender_;
  std::function<QMetaObject::Connection(SignalOrGone*)> connect_signal_;
  QMetaObject::Connection fired_;
  QMetaObject::Connection gone_;
  std::coroutine_handle<> waiting_;
  std::optional<Value> result_;
  // Shared with the queued signal's slot, which may outlive this awaiter.
  std::shared_ptr<bool> waiting_flag_ = std::make_shared<bool>(true);
};

}  // namespace detail

// Waits for a signal without arguments: true when it came, false when the
// sender was destroyed first (or was already gone).
template <typename Sender, typename Owner>
QCoro::Task<bool> signalOrGone(Sender* sender, void (Owner::*signal)()) {
  const std::optional<std::monostate> result = co_await detail::SignalOrGone<std::monostate>(sender, signal);
  co_return result.has_value();
}

// Waits for a signal with one argument: its value, or nothing when the
// sender was destroyed first (or was already gone).
template <typename Sender, typename Owner, typename Argument>
QCoro::Task<std::optional<Argument>> signalOrGone(Sender* sender, void (Owner::*signal)(Argument)) {
  co_return co_await detail::SignalOrGone<Argument>(sender, signal);
}

}  // namespace zirn
