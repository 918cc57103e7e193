/*
 * Assembles the main window from the session: the session's handlers first, then a coloured bar,
 * the graph area and the console panel in one column. The widgets keep using the session by
 * reference, so it must outlive the window.
 */
#include "app/main_window.h"

#include "look/theme.h"
#include "app/top_bar.h"
#include "connection/device_session.h"
#include "console/widgets/console_panel.h"
#include "app/follow_device_model.h"
#include "app/port_access_notice.h"
#include "visualization/widgets/graph_area.h"

#include <QVBoxLayout>

namespace zirn {

MainWindow::MainWindow(DeviceSession& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  // Qt runs directly connected slots in the order they were connected, so the view state is
  // updated before widgets built below react to the same signal.
  followDeviceModel(session_);
  explainPortAccess(session_, *this);

  setObjectName("ZirnGUI");
  setWindowTitle("ZIRN Device Manager");
  setMinimumSize(1920, 1080);

  auto* root = new QWidget(this);
  root->setObjectName("home_screen");
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* app_bar = new QWidget(root);
  app_bar->setObjectName("app_bar");
  // A plain child widget does not paint its palette's background unless this is set.
  app_bar->setAutoFillBackground(true);
  QPalette bar_palette = app_bar->palette();
  bar_palette.setColor(QPalette::Window, qcolour(ZIRN_color));
  app_bar->setPalette(bar_palette);
  auto* bar_layout = new QVBoxLayout(app_bar);
  bar_layout->setContentsMargins(0, 0, 0, 0);
  top_bar_ = new TopBar(session_, app_bar);
  bar_layout->addWidget(top_bar_);
  column->addWidget(app_bar);

  auto* graph_area = new GraphArea(session_.state, root);
  auto* console_panel = new ConsolePanel(session_, root);
  // The stretch factors share the height left under the bar: 1190 pixels would give 790 and 400,
  // size limits permitting.
  column->addWidget(graph_area, 79);
  column->addWidget(console_panel, 40);

  setCentralWidget(root);
}

}  // namespace zirn
