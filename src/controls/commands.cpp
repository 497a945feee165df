/*
 * Registers the controls' dialog windows under the names the program looks them up by. Each entry
 * is a factory that builds its window for a given owner widget, and the calendar functions are
 * registered first.
 */
#include "controls/commands.h"

#include "controls/calendar.h"
#include "controls/dlganzeige.h"
#include "controls/dlgpecalendar.h"
#include "controls/dlgprogress.h"
#include "controls/dlgrestore2.h"
#include "controls/popupcalc.h"
#include "controls/rightsle.h"
#include "platform/gui/commandregistry.h"

namespace vz::controls {

void registerCommands(gui::CommandRegistry& r) {
  registerCalendarFunctions();
  r.addWindow(QStringLiteral("dlgAnzeige_vo"), [](QWidget* o) { return new DlgAnzeige(o); });
  r.addWindow(QStringLiteral("ProgresWin"), [](QWidget* o) { return new ProgresWin(o); });
  // Built with no date field, the calendar dialog does not place itself or take a date from a
  // field, because takeOverField returns at once on null.
  r.addWindow(QStringLiteral("dlgPECalendar"), [](QWidget* o) { return new DlgPeCalendar(o, nullptr); });
  r.addWindow(QStringLiteral("dlgProgress_vo"), [](QWidget* o) { return new DlgProgress(o); });
  r.addWindow(QStringLiteral("PopUpCalc"), [](QWidget* o) { return new PopupCalc(o); });
  r.addWindow(QStringLiteral("dlgRestore2_vo"), [](QWidget* o) { return new DlgRestore2(o, {}); });
}

}  // namespace vz::controls
