// Screenshots of the settings dialog (each page), the data-directory dialog (both pages), the user
// information and the support contact, over a throw-away school: vuzire-settingsshot OUTDIR; run
// it under Xvfb (tools/settingsshots.sh).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/programconstants.h"
#include "platform/gui/tabcontrol.h"
#include "users/benutzerinfo.h"
#include "users/hotline.h"
#include "users/netz.h"
#include "users/setup.h"

using namespace vz;

namespace {

// Output folder, taken from the first argument in main; every picture from grab lands here.
QString g_out;

// Shows the widget and lets pending events run so it is laid out and painted before grab() takes
// its picture. The picture is saved as NAME.png in g_out, and the path is printed so a script can
// collect the files.
void grab(QWidget& w, const QString& name) {
  w.show();
  QApplication::processEvents();
  const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
  w.grab().save(file);
  std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuzire-settingsshot OUTDIR\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  // The throw-away school holds its settings in 001/ and its tables in 001/Daten/. QTemporaryDir
  // removes both when main returns.
  QTemporaryDir dir;
  const QString settings = dir.path() + QStringLiteral("/001/");
  const QString data = settings + QStringLiteral("Daten/");
  QDir().mkpath(data);
  // The computer name QX2 here matches the COMP global set below and the second user entry in
  // QXuser.INI. The other keys fill the setup pages with non-default values.
  IniFile(settings + QStringLiteral("VUZIRE.INI"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("Computername"), QStringLiteral("QX2"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("Maximized"), QStringLiteral("1"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("Backup"), QStringLiteral("1"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("Zusatztitel"), QStringLiteral("Musterschule"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("CheckRSS"), QStringLiteral("1"));
  // Two users are both marked as logged in, and network mode is on, so the user and network pages
  // show filled-in values.
  IniFile(data + QStringLiteral("QXuser.INI"))
      .writeString(QStringLiteral("Benutzer"), QStringLiteral("UserZahl"), QStringLiteral("2"))
      .writeString(QStringLiteral("Benutzer"), QStringLiteral("QX1"), QStringLiteral("ANgemeldet"))
      .writeString(QStringLiteral("Benutzer"), QStringLiteral("QX2"), QStringLiteral("ANgemeldet"))
      .writeString(QStringLiteral("Inventar"), QStringLiteral("NummerLaenge"), QStringLiteral("5"))
      .writeString(QStringLiteral("Netzbetrieb"), QStringLiteral("Netz"), QStringLiteral("1"));
  IniFile(settings + QStringLiteral("ZEBO_PC.INI"))
      .writeString(QStringLiteral("Zebo_PC"), QStringLiteral("Proxy"), QStringLiteral("proxy.schule.local:3128"));
  // The folders and computer name are stored first, and generateGlobals(true) is called only after
  // them. Every dialog below is built after both steps.
  setGlobal(Symbol(QStringLiteral("CINIPFAD")), settings);
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), data);
  setGlobal(Symbol(QStringLiteral("COMP")), QStringLiteral("QX2"));
  generateGlobals(true);

  {
    // Each tab page is shot in turn as setup-1, setup-2 and so on. With three tabs, index 0..2
    // gives setup-1..setup-3. The block scope destroys the dialog before the next one is built.
    vz::Setup d(nullptr);
    for (int i = 0; i < d.tabs()->tabCount(); ++i) {
      d.tabs()->setCurrentIndex(i);
      grab(d, QStringLiteral("setup-%1").arg(i + 1));
    }
  }
  {
    Netz d(nullptr);
    // A server path is set so that the second page shows a filled-in value in its picture.
    d.page2()->setPfadServer(QStringLiteral("/mnt/server/daten"));
    grab(d, QStringLiteral("netz-1"));
    // Switches the control named NETZTABCONTROL to its second page, index 1, for the netz-2
    // picture.
    qobject_cast<gui::TabControl*>(d.control(u"NETZTABCONTROL")->asWidget())->setCurrentIndex(1);
    grab(d, QStringLiteral("netz-2"));
  }
  {
    BenutzerInfo d(nullptr);
    grab(d, QStringLiteral("benutzerinfo"));
  }
  {
    Hotline d(nullptr);
    grab(d, QStringLiteral("hotline"));
  }
  return 0;
}
