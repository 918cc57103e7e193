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
