#include "state/workflow_wait.h"

#include <QTimer>

#include <memory>

namespace zirn {

namespace {

double g_scale = 1.0;
int g_suspended_waits = 0;

// A pause that ends when its timer fires or, with an owner, when the owner is
// destroyed. The timer's signal is taken without its private argument.
class Pause {
 public:
  Pause(std::chrono::milliseconds duration, const QObject* owner) : owner_(owner), watch_owner_(owner != nullptr) {
    // A precise timer: a coarse one may end a stated pause up to 5 % early.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(true);
    timer_->setInterval(std::chrono::milliseconds(static_cast<long long>(duration.count() * g_scale)));
  }
  // Moved only before it suspends (GCC moves the awaiter into the frame);
  // the connections made then point at its final place.
  Pause(Pause&&) = default;
  Pause& operator=(Pause&&) = delete;
  ~Pause() { QObject::disconnect(gone_); }

  bool await_ready() const noexcept { return watch_owner_ && owner_.isNull(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    waiting_ = waiting;
    detail::countSuspendedWait(+1);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { finish(true); }, Qt::QueuedConnection);
    if (watch_owner_) gone_ = QObject::connect(owner_.data(), &QObject::destroyed, [this] { finish(false); });
    timer_->start();
  }
  bool await_resume() const noexcept { return elapsed_; }

 private:
  void finish(bool elapsed) {
    timer_->stop();
    QObject::disconnect(timer_.get(), nullptr, nullptr, nullptr);
    QObject::disconnect(gone_);
    elapsed_ = elapsed;
    detail::countSuspendedWait(-1);
    std::exchange(waiting_, {}).resume();
  }

  std::unique_ptr<QTimer> timer_ = std::make_unique<QTimer>();
  QPointer<const QObject> owner_;
  bool watch_owner_;
  QMetaObject::Connection gone_;
  std::coroutine_handle<> waiting_;
  bool elapsed_ = false;
};

}  // namespace

void setWorkflowTimeScale(double scale) { g_scale = scale; }
double workflowTimeScale() { return g_scale; }

QCoro::Task<> waitFor(std::chrono::milliseconds duration) { co_await Pause(duration, nullptr); }

QCoro::Task<bool> waitFor(std::chrono::milliseconds duration, const QObject& owner) {
  co_return co_await Pause(duration, &owner);
}

int suspendedWorkflowWaits() { return g_suspended_waits; }

namespace detail {
void countSuspendedWait(int change) { g_suspended_waits += change; }
}  // namespace detail

}  // namespace zirn
