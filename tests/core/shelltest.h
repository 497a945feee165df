#pragma once

// Helpers of the main window tests: a program store in a temporary school, stand-in windows for
// the window classes of later subsystems, and a modal dialog answered from inside its loop.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <ostream>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/formwindow.h"

#ifndef VZ_TEST_PRINTTO_QSTRING
#define VZ_TEST_PRINTTO_QSTRING
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif

namespace vz::test {

inline void storeText(const char* key, const QString& value) { setGlobal(Symbol(QString::fromLatin1(key)), value); }

// The store of a started program in a temporary school directory (settings in the root, data
// below "Daten/").
struct ProgramStore {
  QTemporaryDir root;
  QString dir() const { return root.path() + QLatin1Char('/'); }
  QString dataDir() const { return dir() + QStringLiteral("Daten/"); }
  ProgramStore() {
    axitGlobal();
    QDir().mkpath(dataDir() + QStringLiteral("Update"));
    storeText("QXPRGNAME", QStringLiteral("VU-ZIRE"));
    storeText("QXVERSION", QStringLiteral("4.1.006"));
    storeText("QXTITEL", QStringLiteral("VU-ZIRE 4.1.006   "));
    storeText("ERSTELLUNGSDATUM", QStringLiteral("(25.11.2014)"));
    storeText("QXEXE", QStringLiteral("VUZIRE.EXE  "));
    storeText("CNS", QStringLiteral("Realschule Nord"));
    storeText("CSO", QStringLiteral("Kassel"));
    storeText("CPRGPFAD", dir());
    storeText("CINIPFAD", dir());
    storeText("CDATPFAD", dataDir());
    storeText("CREPPFAD", dataDir() + QStringLiteral("Report/"));
    storeText("CUPDATEPFAD", dataDir() + QStringLiteral("Update/"));
    storeText("QXINIDATEI", QStringLiteral("VUZIRE.INI"));
    storeText("CRECHNUNGSJAHR", QStringLiteral("2014"));
    setGlobal(Symbol(QStringLiteral("ETATOPEN")), 0);
  }
  ~ProgramStore() { axitGlobal(); }
  QString iniFile() const { return dir() + QStringLiteral("VUZIRE.INI"); }
};

// A window of a class that a later subsystem builds; it may refuse to close.
class ProbeWindow : public gui::FormWindow {
 public:
  ProbeWindow(QWidget* owner, const QString& className) : FormWindow(owner, u"testProbe") { setObjectName(className); }
  bool refuse = false;
  std::function<void()> onClose;
  bool queryClose() override {
    if (onClose) onClose();
    return !refuse;
  }
};

inline void addProbeClass(const QString& name) {
  gui::WindowClasses::add(name, [name](QWidget* owner) -> QWidget* { return new ProbeWindow(owner, name); });
}

// Answers the next modal dialog from inside its loop: `act` gets it (nullptr when none came up)
// and must end it; a dialog still open afterwards is rejected.
inline void answerNextModal(std::function<void(QWidget* dialog)> act) {
  QTimer::singleShot(0, qApp, [act] {
    QWidget* w = QApplication::activeModalWidget();
    act(w);
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d == w) d->reject();
  });
}

}  // namespace vz::test
