#include "core/dlgerror.h"
#include "core/programapplication.h"
#include "core/winshell.h"
#include "platform/base/uiservice.h"
#include "platform/gui/qtuiservice.h"

int main(int argc, char** argv) {
  vz::ProgramApplication app(argc, argv);
  vz::gui::QtUiService ui;
  vz::UiServiceGuard uiGuard(&ui);
  vz::installProgramErrorHandler();
  vz::WinShell shell;
  shell.installMenu();
  shell.putMenu();
  shell.resize(1024, 720);
  shell.show();
  return app.exec();
}
