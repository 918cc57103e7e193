#pragma once

#include "console/command_history.h"

#include <QLineEdit>

namespace zirn {

// One line for raw sensor commands. Enter submits and clears it; Up and Down
// walk through the lines submitted during this run.
class CommandEntry : public QLineEdit {
  Q_OBJECT
 public:
  explicit CommandEntry(QWidget* parent = nullptr);

 signals:
  void submitted(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void submit();

  CommandHistory history_;
};

}  // namespace zirn
