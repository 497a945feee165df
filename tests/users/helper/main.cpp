// vz_users_helper workstation <settings dir> <data dir> <QXn>
//   reads commands from stdin, one a line, and answers each with "ok": "on" logs the workstation
//   on ("ok refused" when a running workstation has its name), "start" runs the start's log-on
//   step with the log table (the name from the settings), "off" logs it off, "quit" ends. "burst N" logs on and off N
//   times as fast as it can and answers "ok" with the number of times QXuser.INI, read in one piece after a step, held
//   a count other than the number of workstations marked "ANgemeldet".
// vz_users_helper instance <settings dir> <school>
//   takes the school's instance lock and prints "alone", "raised" or "unreachable"; when alone it
//   waits (at most 20 s) for a later start to ask for its window, prints "asked" and ends.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/globalstore.h"
#include "core/instanceguard.h"
#include "platform/base/clocale.h"
#include "platform/base/privateprofile.h"
#include "platform/base/uiservice.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace {

void say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One version of the file (it is only ever replaced whole): is its count the number of
// workstations marked as logged on?
bool consistent(const QString& file) {
  QFile in(file);
  QTemporaryFile copy;
  if (!in.open(QIODevice::ReadOnly) || !copy.open()) return false;
  copy.write(in.readAll());
  copy.flush();
  const vz::PrivateProfile snapshot(copy.fileName());
  int on = 0;
  for (int n = 1; n <= 5; ++n)
    if (snapshot.readString(u"Benutzer", QStringLiteral("QX%1").arg(n)) == QLatin1String("ANgemeldet")) ++on;
  return vz::profileInt(snapshot.readString(u"Benutzer", u"UserZahl").value_or(QString())) == on;
}

int workstation(const QStringList& args) {
  vz::setGlobal(vz::Symbol(QStringLiteral("CINIPFAD")), args[2]);
  vz::setGlobal(vz::Symbol(QStringLiteral("CDATPFAD")), args[3]);
  vz::setGlobal(vz::Symbol(QStringLiteral("COMP")), args[4]);
  vz::ScriptedUiService ui;  // every question keeps its default button
  vz::UiServiceGuard guard(&ui);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "on") {
      if (!vz::anmeldung()) {
        say("ok refused");
        continue;
      }
    } else if (line == "start") {
      // The start's log-on step: the name taken, the log table written, the mark set.
      if (!vz::zutritt(QStringLiteral("Anna"), vz::writeLogOn) || !vz::anmeldung()) {
        say("ok refused");
        continue;
      }
    } else if (line == "off") {
      vz::abmeldung();
    } else if (line.rfind("burst ", 0) == 0) {
      int impossible = 0;
      const QString file = args[3] + QStringLiteral("QXuser.INI");
      for (int i = std::stoi(line.substr(6)); i > 0; --i) {
        vz::anmeldung();
        if (!consistent(file)) ++impossible;
        vz::abmeldung();
        if (!consistent(file)) ++impossible;
      }
      std::printf("ok %d\n", impossible);
      std::fflush(stdout);
      continue;
    } else if (line == "quit") {
      break;
    }
    say("ok");
  }
  return 0;
}

int instance(QCoreApplication& app, const QStringList& args) {
  vz::InstanceGuard guard;
  guard.setRaiseHandler([&app] {
    say("asked");
    app.quit();
  });
  switch (guard.acquire(args[2], args[3])) {
    case vz::InstanceGuard::Outcome::Alone:
      say("alone");
      break;
    case vz::InstanceGuard::Outcome::Raised:
      say("raised");
      return 0;
    case vz::InstanceGuard::Outcome::Unreachable:
      say("unreachable");
      return 0;
  }
  QTimer::singleShot(600000, &app, &QCoreApplication::quit);  // a safety net only
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vz::useCNumberFormat();
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QLatin1String("workstation")) return workstation(args);
  if (args.size() == 4 && args[1] == QLatin1String("instance")) return instance(app, args);
  std::fputs("usage: vz_users_helper workstation <ini dir> <data dir> <QXn> | instance <dir> <school>\n", stderr);
  return 2;
}
