// Screenshots of the input controls at work: the month calendar and the calculator popped up
// beside a date and an amount field, and the progress dialog. vuzire-controlshot OUTDIR; run it
// under Xvfb (tools/controlshots.sh), which grabs the screen as the user would see it.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "controls/calcsle.h"
#include "controls/datesle.h"
#include "controls/dlgpecalendar.h"
#include "controls/dlgprogress.h"
#include "controls/editresources.h"
#include "controls/popupcalc.h"
#include "platform/gui/dialogwindow.h"

using namespace vz;
using namespace vz::gui::dlg;

namespace {

const gui::DialogTemplate demoBuchung{"demoBuchung",
                                      {0, 0, 230, 80},
                                      "Buchung ändern",
                                      {"MS Shell Dlg", 8},
                                      0,
                                      {
                                          {100, FixedText, "FTDATUM", "Buchungsdatum:", {8, 10, 60, 10}},
                                          {101, SingleLineEdit, "SLEBUCHDATUM", "", {72, 8, 70, 12}},
                                          {102, FixedText, "FTBETRAG", "Betrag:", {8, 28, 60, 10}},
                                          {103, SingleLineEdit, "SLEBETRAG", "", {72, 26, 70, 12}},
                                          {104, PushButton, "PSHOK", "OK", {170, 8, 50, 14}},
                                          {105, PushButton, "PSHCANCEL", "Abbruch", {170, 26, 50, 14}},
                                      }};
VZ_REGISTER_TEMPLATE(demoBuchung);

QString g_out;

// Calls processEvents first so pending paints reach the screen, then copies the area from the
// whole screen (window 0) rather than from a widget, so `area` must be in screen coordinates, as
// frameGeometry of a top-level window is. The file path goes to stdout; a failed save is not
// reported.
void grab(const QString& name, const QRect& area) {
  QApplication::processEvents();
  const QPixmap shot = QApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
  shot.save(file);
  std::printf("%s\n", qPrintable(file));
}

// Runs `act` once the modal window that `open` starts is up.
void whenModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
  // The timer has no parent and starts before open(), because open() runs a modal loop that
  // returns only when the popup closes; the timer fires from inside that loop every 20 ms until a
  // modal widget is active.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      // Waits 300 ms more so the popup has finished showing before it is driven and grabbed; the
      // timer's context is m, so the call is dropped if m is destroyed first.
      QTimer::singleShot(300, m, [m, act] { act(m); });
    }
  });
  poll->start(20);
  open();
}

// Pads the union of both frames by 12 pixels per side, e.g. frames at (60,60) 400×200 and
// (300,100) 200×200 unite to (60,60) 440×240 and give (48,48) 464×264.
QRect around(const QWidget* a, const QWidget* b) {
  return a->frameGeometry().united(b->frameGeometry()).adjusted(-12, -12, 12, 12);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuzire-controlshot OUTDIR\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  // Runs before any control below is built.
  controlsStart();

  gui::DialogWindow dlg(nullptr, u"demoBuchung", false);
  // Ids 101 and 103 are the two SingleLineEdit entries of demoBuchung; the wrappers take over
  // those template controls.
  auto* date = new DateSle(&dlg, 101);
  auto* amount = new PbCalcSle(&dlg, 103);
  // The numeric spec ('N', 10, 2) is set before setValue, so 1234.56 is taken under that spec.
  amount->setFieldSpec(db::FieldSpec(QStringLiteral("BETRAG"), u'N', 10, 2));
  date->setValue(Date::fromYmd(2014, 3, 15));
  amount->setValue(1234.56);
  // A fixed position keeps the screen areas grabbed below in the same place on each run.
  dlg.move(60, 60);
  dlg.show();
  dlg.activateWindow();
  QApplication::processEvents();

  // The grab must come before Return, because Return ends the calendar's modal loop and the window
  // is gone afterwards.
  whenModal([&] { date->showCalendar(); },
            [&](QWidget* m) {
              auto* cal = static_cast<DlgPeCalendar*>(m);
              QTest::keyClick(cal->oCalendar(), Qt::Key_Right);
              grab(QStringLiteral("calendar"), around(&dlg, cal));
              QTest::keyClick(cal->oCalendar(), Qt::Key_Return);
            });
  // Types "*3=" into the display and presses the memory-plus button, grabs, then leaves with the
  // save-and-exit button, which ends the modal loop.
  whenModal([&] { amount->showCalc(); },
            [&](QWidget* m) {
              auto* calc = static_cast<PopupCalc*>(m);
              QTest::keyClicks(calc->control(u"DISPLAYZ")->asWidget(), QStringLiteral("*3="));
              QTest::mouseClick(calc->control(u"BMEMPLUS")->asWidget(), Qt::LeftButton);
              grab(QStringLiteral("calculator"), around(&dlg, calc));
              QTest::mouseClick(calc->control(u"SAVEEXITBUTTON")->asWidget(), Qt::LeftButton);
            });
  // Runs after both popups have closed, so the shot shows the fields as the two popups left them.
  grab(QStringLiteral("fields"), dlg.frameGeometry().adjusted(-12, -12, 12, 12));

  DlgProgress progress(&dlg);
  progress.setCaption(QStringLiteral("Datenreorganisation"));
  // With a count of 10 and four updates below, the progress dialog is grabbed partway through.
  progress.setCount(10);
  progress.move(80, 200);
  progress.show();
  for (int i = 1; i <= 4; ++i) progress.update(i, QStringLiteral("ETAT%1.DBF").arg(i));
  grab(QStringLiteral("progress"), progress.frameGeometry().adjusted(-12, -12, 12, 12));
  progress.endDialog();
  return 0;
}
