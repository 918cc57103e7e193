#pragma once

#include "visualization/graph_settings.h"

#include <QWidget>

class QLineEdit;

namespace zirn {

struct AppState;

// "X Axis Time Limits:" with its Oldest and Newest fields for one graph. The
// fields start empty and never show the window's current edges.
class TimeLimitsEditor : public QWidget {
  Q_OBJECT
 public:
  TimeLimitsEditor(AppState& state, GraphWindow graph, QWidget* parent);
  QLineEdit* oldestField() const { return oldest_; }
  QLineEdit* newestField() const { return newest_; }
  // The panel went away: its field texts go with it.
  void clearTexts();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* makeField(TimeEdge edge, const QString& name);
  void apply(QLineEdit* field);

  AppState& state_;
  GraphWindow graph_;
  QLineEdit* oldest_;
  QLineEdit* newest_;
};

}  // namespace zirn
