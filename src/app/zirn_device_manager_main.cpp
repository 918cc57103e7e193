#include "app/startup.h"
#include "app/zirn_gui.h"
#include "serial/libserialport_port.h"
#include "state/app_state.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZIRN Device Manager");
  QApplication::setApplicationVersion(QString::fromStdString(zirn::kAppVersion));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  QCommandLineParser parser;
  parser.setApplicationDescription("Finds, configures, calibrates and records a ZIRN inertial sensor.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);

  zirn::AppState state;
  state.port_system = std::make_shared<zirn::LibSerialPortSystem>();
  state.log_folder =
      zirn::logFolderFor(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

  zirn::ZirnGUI window(state);
  window.show();
  return app.exec();
}
