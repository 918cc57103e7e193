#pragma once

#include <QWidget>

class QTimer;

namespace zirn {

struct AppState;
class AttitudeGraph;
class MeasurementGraph;
class ThreeDView;

// The graph area: attitude graph, measurement graphs (or, with neither, an
// empty placeholder) and the 3D view, side by side. The only clock of the
// visualization: every 50 ms it shows the panels the flags ask for and
// brings the shown ones up to date.
class GraphArea : public QWidget {
  Q_OBJECT
 public:
  GraphArea(AppState& state, QWidget* parent);
  void tick();

  AttitudeGraph* attitudeGraph() const { return attitude_; }
  MeasurementGraph* measurementGraph() const { return measurement_; }
  QWidget* placeholder() const { return placeholder_; }
  ThreeDView* threeDView() const { return three_d_; }

 private:
  AppState& state_;
  AttitudeGraph* attitude_;
  MeasurementGraph* measurement_;
  QWidget* placeholder_;
  ThreeDView* three_d_;
  QTimer* timer_;
};

}  // namespace zirn
