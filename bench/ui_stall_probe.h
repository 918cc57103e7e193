#pragma once
// The longest time the UI thread went without running its event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Ticks every millisecond and keeps the longest gap between two ticks.
class StallProbe {
 public:
  StallProbe() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ms_ = std::max(longest_ms_, clock_.restart()); });
    timer_.start(1);
  }
  double longestMs() const { return double(longest_ms_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ms_ = 0;
};
