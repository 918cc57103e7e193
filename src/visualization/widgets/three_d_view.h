#pragma once
// The 3D view panel: the sensor cube turned to the current attitude, and the
// sensor's current settings below it. Refreshes from AppState every 50 ms
// while shown, and repaints only when what it shows has changed.

#include "visualization/cube_scene.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace zirn {

struct AppState;

class ThreeDView : public QWidget {
  Q_OBJECT
 public:
  explicit ThreeDView(AppState& state, QWidget* parent = nullptr);

  // One tick: rebuilds the cube and the texts from AppState if they changed.
  void refresh();
  // Ticks come from the owner (the graph area) instead of the view's own timer.
  void tickFromOwner();
  // What the canvas draws: the cube of the latest refresh.
  const Scene& scene() const { return scene_; }
  // The panel is 900 px high, cut to the room it gets.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Shown {
    double roll, pitch, yaw;
    std::string odr, output_types, speed_type, mag_usage;
    bool operator==(const Shown&) const = default;
  };

  AppState& state_;
  QTimer timer_;
  bool own_timer_ = true;
  QWidget* canvas_ = nullptr;
  QLabel* roll_ = nullptr;
  QLabel* pitch_ = nullptr;
  QLabel* yaw_ = nullptr;
  QLabel* odr_ = nullptr;
  QLabel* output_types_ = nullptr;
  QLabel* speed_type_ = nullptr;
  QLabel* mag_usage_ = nullptr;
  std::optional<Shown> shown_;
  Attitude drawn_;  // the attitude of the cube in scene_
  Scene scene_;
};

}  // namespace zirn
