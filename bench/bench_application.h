#pragma once
// The benchmark program's one QApplication, on the offscreen platform unless
// the caller chose another. Made on first use and never destroyed: a static
// one would be torn down after Qt's own thread storage at exit.

#include <QApplication>

inline QApplication& benchApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "zirn_benchmarks";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

#include <QEventLoop>
#include <QTimer>

// Runs the application's events for `ms` milliseconds as the real event loop
// does: asleep until an event or the one timer. QTest::qWait would instead
// wake every 10 ms, which the application alone never does and which a CPU
// figure would count as its own.
inline void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}
