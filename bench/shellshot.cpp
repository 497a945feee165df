// Screenshots of the main window (menu, toolbar, status-bar clock, background), of its "Daten"
// menu opened, of the system information, error, about and change-history dialogs, and of the
// restore dialog and the backup target list on a home folder, a stick and a network share:
// vuzire-shellshot OUTDIR. Run it under Xvfb (tools/shellshots.sh).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/drives.h"
#include "core/inifile.h"
#include "core/programconstants.h"
#include "shell/dlgerror.h"
#include "shell/dlgshowpatches.h"
#include "shell/dlgsysinfo.h"
#include "core/globalstore.h"
#include "core/makerfacts.h"
#include "shell/menshell_def.h"
#include "shell/shellcommands.h"
#include "shell/wdlgabout.h"
#include "shell/winshell.h"
#include "platform/base/uiservice.h"
#include "platform/desk/volumes.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/application.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/images.h"
#include "platform/gui/qtuiservice.h"

using namespace vz;

namespace {
void store(const char* key, const QString& value) { setGlobal(Symbol(QString::fromLatin1(key)), value); }

bool save(const QPixmap& shot, const QString& file) {
  const bool ok = shot.save(file);
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(file), shot.width(), shot.height());
  return ok;
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vz::installProductSettings();
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuzire-shellshot OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  gui::QtUiService ui;
  UiServiceGuard uiGuard(&ui);

  QTemporaryDir root;
  const QString dir = root.path() + QLatin1Char('/');
  QDir().mkpath(dir + QStringLiteral("Daten/Update"));
  store("QXPRGNAME", QStringLiteral("VU-ZIRE"));
  store("QXVERSION", QStringLiteral("4.1.006"));
  store("QXTITEL", QStringLiteral("VU-ZIRE 4.1.006   "));
  store("ERSTELLUNGSDATUM", QStringLiteral("(25.11.2014)"));
  store("QXEXE", QStringLiteral("VUZIRE.EXE  "));
  store("CNS", QStringLiteral("Grundschule am Lindenplatz"));
  store("CSO", QStringLiteral("Musterstadt"));
  store("CPRGPFAD", QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  store("CINIPFAD", dir);
  store("CDATPFAD", dir + QStringLiteral("Daten/"));
  store("CREPPFAD", dir + QStringLiteral("Daten/Report/"));
  store("CUPDATEPFAD", dir + QStringLiteral("Daten/Update/"));
  store("QXINIDATEI", QStringLiteral("VUZIRE.ini"));
  setGlobal(Symbol(QStringLiteral("IEVERSION")), 9);
  WinShell::setRechnungsjahrSource([] { return QStringLiteral("2026"); });
  shell::registerCommands(gui::commands());

  int failures = 0;
  // The picture strip and the program icon, four times their size, to judge the drawing.
  const QPixmap ribbon = gui::bitmap(u"myRibbon");
  {
    // The pictures the program uses, side by side.
    const int used[] = {33, 30, 9, 12, 10, 32, 11, 29};
    QPixmap strip(16 * 8, 16);
    strip.fill(QColor(240, 240, 240));
    QPainter p(&strip);
    for (int i = 0; i < 8; ++i) p.drawPixmap(16 * i, 0, gui::stripPicture(ribbon, used[i]));
    p.end();
    failures += !save(strip.scaled(strip.size() * 6), out + QStringLiteral("/ribbon-x6.png"));
  }
  const QPixmap icon = gui::bitmap(u"AppIcon1");
  failures += !save(icon.scaled(icon.size() * 4), out + QStringLiteral("/appicon1-x4.png"));
  {
    WinShell shell;
    shell.installMenu();
    shell.putMenu();
    shell.resize(1024, 720);
    shell.show();
    settle();
    failures += !save(shell.grab(), out + QStringLiteral("/shell.png"));

    // The "Daten" menu, opened below its title, with the pictures beside the items and the help
    // text of the highlighted item in the status bar; the pop-up is a window of its own, so it is
    // drawn into the shell's picture where it stands.
    if (QMenu* daten = shell.menShell()->action(25415)->menu()) {
      shell.menuBar()->setActiveAction(shell.menShell()->action(25415));
      settle();
      daten->setActiveAction(shell.menShell()->action(25430));
      settle();
      QPixmap composed = shell.grab();
      {
        QPainter p(&composed);
        p.drawPixmap(shell.mapFromGlobal(daten->mapToGlobal(QPoint(0, 0))), daten->grab());
      }
      failures += !save(composed, out + QStringLiteral("/shell-menu.png"));
      daten->hide();
    }
    DlgSysInfo sysInfo(&shell);
    sysInfo.show();
    settle();
    failures += !save(sysInfo.grab(), out + QStringLiteral("/dlgsysinfo.png"));
    sysInfo.hide();

    ErrorInfo error;
    error.genCode = 21;
    error.osCode = 2;
    error.subSystem = QStringLiteral("DBFCDX");
    error.operation = QStringLiteral("Öffnen");
    error.funcSym = QStringLiteral("DBSERVER:INIT");
    error.fileName = dir + QStringLiteral("Daten/ETAT2.DBF");
    error.description = QStringLiteral("Die Datei wurde nicht gefunden.");
    error.canDefault = true;
    error.canRetry = true;
    DlgError dlgError(&shell, errorMessage(error),
                      {QStringLiteral("DbServer::open (Zeile: 212)"), QStringLiteral("DtaEtat::postInit (Zeile: 88)"),
                       QStringLiteral("WinShell::etat (Zeile: 231)"), QStringLiteral("Menu::trigger (Zeile: 163)")},
                      QStringLiteral("Fehler"), 1, 1, 1);
    dlgError.show();
    settle();
    failures += !save(dlgError.grab(), out + QStringLiteral("/dlgerror.png"));
    dlgError.hide();

    WdlgAbout about(&shell);
    about.setApplication(QStringLiteral("VU-ZIRE"));
    about.setVersion(QStringLiteral("Version 4.1.006"));
    about.setErstellung(QStringLiteral("(25.11.2014)"));
    about.setCopyright(QString::fromUtf8(kMakerNotice));
    about.setOrganization(QStringLiteral("Grundschule am Lindenplatz"));
    about.setOrt(QStringLiteral("Musterstadt"));
    about.show();
    settle();
    failures += !save(about.grab(), out + QStringLiteral("/wdlgabout.png"));
    about.hide();

    DlgShowPatches patches(&shell);
    patches.show();
    settle();
    failures += !save(patches.grab(), out + QStringLiteral("/dlgshowpatches.png"));
    patches.hide();

    // The help beside a modal dialog: the whole screen, both windows usable.
    shell.move(0, 0);
    DlgSysInfo modal(&shell);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.move(40, 120);
    modal.show();
    settle();
    gui::HelpDisplay::shared().show(modal.helpTopic());
    if (QWidget* help = gui::HelpDisplay::shared().window()) help->setGeometry(560, 200, 640, 520);
    settle();
    failures += !save(QApplication::primaryScreen()->grabWindow(0), out + QStringLiteral("/help-beside-modal.png"));
    modal.hide();
    gui::HelpDisplay::shared().close();
  }

  // The restore dialog and the target list: the home folder, a stick with a Sunday backup and a
  // school server's share, the stick being where the last backup went.
  {
    const QString home = dir + QStringLiteral("home/lehrerin/");
    const QString stick = dir + QStringLiteral("media/lehrerin/SICHERUNG/");
    const QString share = dir + QStringLiteral("mnt/schulserver/");
    for (const QString& d : {home, stick, share}) QDir().mkpath(d);
    QDir().mkpath(slotFolder(stick, 7));
    QFile info(slotFolder(stick, 7) + QStringLiteral("__BACKUP.QXKE"));
    if (info.open(QIODevice::WriteOnly)) info.write("13.12.202614:05:09E4.1.006");
    info.close();
    desk::setVolumeProvider([=] {
      return std::vector<desk::Volume>{
          {QLatin1Char('C'), home, QStringLiteral("Home-Ordner"), desk::DriveType::Fixed, QStringLiteral("HOME")},
          {QLatin1Char('E'), stick, QStringLiteral("SICHERUNG"), desk::DriveType::Removable, QStringLiteral("E")},
          {QLatin1Char('F'), share, QStringLiteral("schulserver"), desk::DriveType::Network, QStringLiteral("F")},
      };
    });
    IniFile ini(dir + QStringLiteral("VUZIRE.ini"));
    ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk"), QStringLiteral("C"));
    ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum"), QStringLiteral("13.12.2026"));
    ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Uhrzeit"), QStringLiteral("14:05:09"));
    DlgRestore restore(nullptr);
    restore.show();
    settle();
    failures += !save(restore.grab(), out + QStringLiteral("/dlgrestore.png"));
    restore.hide();
    DlgKopierziel::moduleDriveList() = getTargetDisks();
    DlgKopierziel target(nullptr);
    target.show();
    settle();
    failures += !save(target.grab(), out + QStringLiteral("/dlgkopierziel.png"));
    target.hide();
    desk::setVolumeProvider({});
  }

  // Qt's file dialog in German.
  {
    gui::installQtTranslations();
    QFileDialog files(nullptr, QStringLiteral("Datei wählen"), dir);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.resize(760, 460);
    files.show();
    settle();
    failures += !save(files.grab(), out + QStringLiteral("/filedialog-de.png"));
  }
  // The program's icon at the sizes desktops use.
  {
    const QIcon programIcon = gui::icon(u"vuzire");
    QPixmap sheet(16 + 32 + 64 + 256 + 50, 266);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int x = 5;
    for (int size : {16, 32, 64, 256}) {
      p.drawPixmap(x, 261 - size, programIcon.pixmap(size, size));
      x += size + 10;
    }
    p.end();
    failures += !save(sheet, out + QStringLiteral("/icon.png"));
  }
  return failures == 0 ? 0 : 1;
}
