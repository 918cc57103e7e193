#pragma once

#include "look/colours.h"

#include <QWidget>

#include <string>

class QToolButton;

namespace zirn {

struct AppState;

// The top bar's "Visualization" group: 3D view, attitude graph and
// measurement graphs buttons, each icon coloured by its panel's state.
class VisualizationGroup : public QWidget {
  Q_OBJECT
 public:
  VisualizationGroup(AppState& state, QWidget* parent);
  void refresh();

 private:
  struct Shown {
    Colour colour = 0;
    std::string tooltip;
  };
  AppState& state_;
  QToolButton* three_d_;
  QToolButton* attitude_;
  QToolButton* inertial_;
  Shown three_d_shown_, attitude_shown_;
  Colour inertial_colour_ = 0;
};

}  // namespace zirn
