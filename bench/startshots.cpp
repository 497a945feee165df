// Screenshots of the start as a newcomer sees it: vuzire-startshots OUTDIR [APPDATA]. Runs the
// program's start in a fresh application data folder (a temporary one, or APPDATA, which is kept
// and then holds a school "001" with the password "Schule1"), types the first password and the
// login, and
// writes splash.png, hinweis.png, passwort-neu.png, login.png and shell.png (each window, and
// *-screen.png of the whole screen). Run it under Xvfb (tools/startshots.sh).
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/programconstants.h"
#include "app/guistart.h"
#include "platform/gui/dialogwindow.h"
#include "shell/dlgabbruch.h"
#include "shell/dlgmsi.h"
#include "shell/dlghinweis.h"
#include "shell/splashscreen.h"
#include "platform/base/uiservice.h"
#include "platform/gui/controls.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"

namespace {

QString g_out;

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void shoot(QWidget* w, const QString& name) {
  settle();
  w->grab().save(g_out + QLatin1Char('/') + name + QStringLiteral(".png"));
  QApplication::primaryScreen()->grabWindow(0).save(g_out + QLatin1Char('/') + name + QStringLiteral("-screen.png"));
  std::printf("%s\n", qPrintable(name));
}

void type(vz::gui::DialogWindow& d, const char* name, const QString& text) {
  auto* edit = d.control<vz::gui::SingleLineEdit>(QString::fromLatin1(name));
  edit->setFocus();
  edit->setText(text);
}

// Answers each dialog of the start the way a newcomer would, with a picture of it first.
int answer(vz::gui::DialogWindow& d) {
  int result = -1;
  QTimer::singleShot(0, &d, [&d] {
    if (auto* notice = dynamic_cast<vz::DlgHinweis*>(&d)) {
      shoot(notice, QStringLiteral("hinweis"));
      notice->pshOk();
    } else if (auto* first = dynamic_cast<vz::DlgPwNeu*>(&d)) {
      type(*first, "SLEPWNEU", QStringLiteral("Schule1"));
      type(*first, "SLEPWNEU2", QStringLiteral("Schule1"));
      shoot(first, QStringLiteral("passwort-neu"));
      first->pshOk();
    } else if (auto* login = dynamic_cast<vz::DlgPasswort*>(&d)) {
      type(*login, "SLEBENUTZER", QStringLiteral("Sekretariat"));
      type(*login, "SLEPASSWORT", QStringLiteral("Schule1"));
      shoot(login, QStringLiteral("login"));
      login->pshOk();
    } else {
      shoot(&d, d.dialogTemplate() ? QString::fromUtf8(d.dialogTemplate()->name) : QStringLiteral("dialog"));
      d.done(2);
    }
  });
  result = d.exec();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vz::installProductSettings();
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuzire-startshots OUTDIR\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  QTemporaryDir temporary;
  const QString appData = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
  QDir().mkpath(appData);
  qputenv("VUZIRE_APPDATA", QFile::encodeName(appData));

  vz::ScriptedUiService ui;  // every box keeps its default answer
  vz::UiServiceGuard uiGuard(&ui);
  vz::gui::DialogRunnerGuard runner(answer);
  vz::GuiStart gui;
  gui.setSplashTimes(0, 3000);
  vz::StartHooks hooks = gui.hooks();
  hooks.showSplash = [&gui, show = hooks.showSplash] {
    show();
    shoot(gui.splash(), QStringLiteral("splash"));
  };
  gui.setMainLoop([&gui, &ui] {
    const QTime until = QTime::currentTime().addMSecs(3500);
    while (QTime::currentTime() < until) QApplication::processEvents(QEventLoop::AllEvents, 50);
    shoot(gui.shell(), QStringLiteral("shell"));
    ui.answer(vz::MsgAnswer::Yes);  // "Programm wirklich beenden?"
    ui.answer(vz::MsgAnswer::No);   // no backup
    gui.shell()->close();
    return 0;
  });
  vz::MyApp start(QStringList{QApplication::arguments().value(0)}, hooks);
  start.start();
  for (const vz::MessageRequest& m : ui.messages())
    std::printf("box: %s: %s\n", qPrintable(m.caption), qPrintable(QString(m.text).replace("\r\n", " | ")));
  // The two red notices of the start, which a normal start does not show.
  vz::DlgAbbruch refusal(nullptr, QStringLiteral("VU-ZIRE hat festgestellt, dass als Datenpfad\r\nein UNC-Pfad "
                                                 "angegeben ist.\r\nDies wird nicht unterstützt!\r\n\r\n"
                                                 "Eingestellter Datenpfad: \\\\server\\schule\\Daten\\"
                                                 "\r\n\r\nVU-ZIRE muss beendet werden."));
  refusal.show();
  shoot(&refusal, QStringLiteral("abbruch"));
  vz::DlgMsi indexer(nullptr);
  indexer.show();
  shoot(&indexer, QStringLiteral("msi"));
  return start.exitCode();
}
