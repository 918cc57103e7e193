#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QChart;

namespace zirn {

struct AppState;
class AxisBinding;
class CheckBoxRow;
class GraphChart;
class GraphHeader;
class SeriesFeed;
class TimeLimitsEditor;

// `Attitude_graph`: roll, pitch and yaw against time, in degrees or radians,
// with its own settings area.
class AttitudeGraph : public QWidget {
  Q_OBJECT
 public:
  AttitudeGraph(AppState& state, QWidget* parent);
  ~AttitudeGraph() override;
  void refresh();
  void forgetEditorTexts();
  QChart* chart() const;

 private:
  AppState& state_;
  GraphHeader* header_;
  std::unique_ptr<GraphChart> chart_;
  AxisBinding* time_;
  AxisBinding* value_;
  std::array<SeriesFeed*, 3> lines_{};
  TimeLimitsEditor* time_limits_;
  CheckBoxRow* show_axis_;
  CheckBoxRow* unit_;
  std::vector<double> values_;
};

}  // namespace zirn
