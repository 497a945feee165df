#include "app/guistart.h"
#include "core/errorhandler.h"
#include "core/myapp.h"
#include "core/programconstants.h"
#include "controls/editresources.h"
#include "shell/programapplication.h"
#include "platform/base/clocale.h"
#include "platform/base/uiservice.h"
#include "platform/gui/application.h"
#include "platform/gui/images.h"
#include "platform/gui/qtuiservice.h"

int main(int argc, char** argv) {
  // An abort chosen in the error dialog while the main loop runs ends the loop with its code.
  vz::ProgramApplication app(argc, argv);
  vz::useCNumberFormat();
  QApplication::setApplicationName(QStringLiteral("VU-ZIRE"));
  vz::installProductSettings();
  // The program's own icon for the main window, its child windows and the dialogs.
  QApplication::setWindowIcon(vz::gui::icon(u"vuzire"));
  vz::gui::installQtTranslations();
  vz::controlsStart();
  vz::gui::QtUiService ui;
  vz::UiServiceGuard uiGuard(&ui);
  vz::GuiStart gui;
  vz::MyApp myApp(QApplication::arguments(), gui.hooks());
  try {
    myApp.start();
  } catch (const vz::ErrorAbort& abort) {
    // Abort in the error dialog: the tables and locks of the unwound stack are closed already.
    return abort.info().genCode > 0 ? abort.info().genCode : 1;
  }
  return myApp.exitCode();
}
