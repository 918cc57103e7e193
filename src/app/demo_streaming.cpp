/*
 * Clicks through scan, choice of sensor and connection by polling the widget tree with a timer. A
 * list of steps is worked through in order: a step returns true once its widget was there to act
 * on, and the next step waits for the following tick. The timer's lambda shares the list, the
 * position and the clock through shared pointers, so they live as long as the connection does.
 */
#include "app/demo_streaming.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace zirn {

namespace {

constexpr auto kPollInterval = 100ms;
constexpr qint64 kGiveUpAfterMs = 60000;

// Presses the named button once it exists and is enabled.
bool press(QWidget& parent, const QString& name) {
  auto* button = parent.findChild<QAbstractButton*>(name);
  // A hidden or disabled button counts as not there yet, so the caller tries again on a later
  // tick.
  if (!button || !button->isEnabled() || !button->isVisible()) return false;
  button->click();
  return true;
}

bool answerScanQuestion(QWidget& window) {
  // A dialog that was closed but not yet deleted is still found as a child, so hidden ones are
  // passed over.
  for (QDialog* dialog : window.findChildren<QDialog*>("scan_confirmation_dialog"))
    if (dialog->isVisible()) return press(*dialog, "scan_yes_button");
  return false;
}

// The drop-down is enabled once a scan has found sensors.
bool chooseFirstSensor(QWidget& window) {
  auto* ports = window.findChild<QComboBox*>("com_port_select_drop_down");
  if (!ports || !ports->isEnabled() || ports->count() == 0) return false;
  // Selecting an index in code does not emit activated, so the signal is emitted directly, as if
  // the user had picked the first entry.
  emit ports->activated(0);
  return true;
}

struct Step {
  const char* what;
  std::function<bool()> done;
};

}  // namespace

void startDemoStreaming(QWidget& window, std::function<bool()> connected, QString then_press) {
  auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
      {"Scan All Ports", [&window] { return press(window, "scan_all_ports_button"); }},
      {"the scan question", [&window] { return answerScanQuestion(window); }},
      {"a sensor to choose", [&window] { return chooseFirstSensor(window); }},
      {"GO after connecting", [&window, connected] { return connected() && press(window, "GO_button"); }},
  });
  if (!then_press.isEmpty())
    steps->push_back({"the button to press", [&window, then_press] { return press(window, then_press); }});
  // As a child of the window the timer dies with it, so the steps never use a dangling window
  // reference.
  auto* timer = new QTimer(&window);
  auto next = std::make_shared<std::size_t>(0);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, next, clock] {
    if ((*steps)[*next].done()) ++*next;
    if (*next == steps->size()) {
      timer->deleteLater();
    } else if (clock->elapsed() > kGiveUpAfterMs) {
      std::fprintf(stderr, "demo: gave up waiting for %s\n", (*steps)[*next].what);
      timer->deleteLater();
    }
  });
  timer->start(kPollInterval);
}

}  // namespace zirn
