#include <QApplication>

#include "controls/editresources.h"
#include "platform/base/uiservice.h"
#include "platform/gui/qtuiservice.h"
#include "platform/gui/shellwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vz::controlsStart();
  vz::gui::QtUiService ui;
  vz::UiServiceGuard uiGuard(&ui);
  vz::gui::ShellWindow shell;
  shell.setWindowTitle(QStringLiteral("VU-ZIRE"));
  shell.enableStatusBar();
  shell.displayTime();
  shell.resize(1024, 720);
  shell.show();
  return app.exec();
}
