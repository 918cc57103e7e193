#pragma once

#include "visualization/graph_axes.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QChart;
class QStackedLayout;

namespace zirn {

struct AppState;
class AxisBinding;
class BoundCheckBox;
class CheckBoxRow;
class GraphChart;
class GraphHeader;
class SeriesFeed;
class TimeLimitsEditor;

// `measurement_graph_setting_widget`: the time window, "Discrete Graph: " and
// the nine series boxes.
class MeasurementGraphSettings : public QWidget {
  Q_OBJECT
 public:
  MeasurementGraphSettings(AppState& state, QWidget* parent);
  void refresh();
  TimeLimitsEditor* timeLimits() const { return time_limits_; }

 private:
  TimeLimitsEditor* time_limits_;
  BoundCheckBox* discrete_box_;
  std::vector<CheckBoxRow*> rows_;
};

// `Measurement_graph`: accelerometer, gyroscope and magnetometer samples
// against time, in one chart or three stacked ones.
class MeasurementGraph : public QWidget {
  Q_OBJECT
 public:
  MeasurementGraph(AppState& state, QWidget* parent);
  ~MeasurementGraph() override;
  void refresh();
  // The panel left the graph area: what it keeps outside AppState goes.
  void forgetEditorTexts();

  MeasurementForm shownForm() const { return form_; }
  QChart* oneChart() const;
  std::array<QChart*, 3> threeCharts() const;

 private:
  // The charts of one form, with the axes and series of each sensor group.
  struct Form {
    QWidget* widget = nullptr;
    std::vector<std::unique_ptr<GraphChart>> charts;
    std::array<AxisBinding*, 3> time{};
    std::array<AxisBinding*, 3> value{};
    std::array<SeriesFeed*, 9> series{};
  };
  void buildOneChart();
  void buildThreeCharts();
  void refreshForm(Form& form, MeasurementForm which);

  AppState& state_;
  GraphHeader* header_;
  QStackedLayout* stack_;
  Form one_;
  Form three_;
  MeasurementForm form_ = MeasurementForm::one_chart;
  MeasurementGraphSettings* settings_;
  std::vector<double> values_;
};

}  // namespace zirn
