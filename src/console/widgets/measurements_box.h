#pragma once

#include <QFrame>

#include <vector>

class QLabel;

namespace zirn {

struct AppState;
struct LiveSamples;

// The latest values, grouped by sensor, each as its prefix and number text.
class MeasurementsBox : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 270;

  explicit MeasurementsBox(const AppState& state, QWidget* parent = nullptr);
  // Rewrites only the values that changed since the last call.
  void refresh();

 private:
  struct Value {
    const double LiveSamples::*field;
    QString prefix;
    QLabel* label;
    double shown;
  };
  QLabel* addValue(const double LiveSamples::*field, const char* name, const char* prefix);

  const AppState& state_;
  std::vector<Value> values_;
};

}  // namespace zirn
