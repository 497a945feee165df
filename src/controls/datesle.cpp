/*
 * Builds the date entry field and the check run before saving. DateSle sets up a RightSle with the
 * calendar button pictures, a 10-character 'D' field spec, its context menu, an empty value and
 * the locale's first weekday. checkDateEntries goes through a window's controls in order and stops
 * at the first half-typed date.
 */
#include "controls/datesle.h"

#include "controls/calendar.h"
#include "controls/sle_num.h"
#include "core/messageboxes.h"

namespace vz {

PeDateSleContextMenu::PeDateSleContextMenu(QObject* owner) : gui::Menu(u"PEDateSleContextMenu", owner) {}

DateSle::DateSle(gui::Window* owner, int id) : RightSle(owner, id) {
  attachButton(QStringLiteral("IBM_CALUP"), QStringLiteral("IBM_CALDN"));
  setFieldSpec(db::FieldSpec({}, u'D', 10));
  setContextMenu(new PeDateSleContextMenu(this));
  setValue(Date());
  setFirstDayOfTheWeek(firstDayOfTheWeekFromLocale(QLocale()));
}

bool checkDateEntries(const gui::Window& window) {
  for (gui::Control* c : window.controls()) {
    QLineEdit* field = nullptr;
    // Both kinds of date field count. Disabled fields are skipped, so they never block saving.
    if (auto* r = dynamic_cast<RightSle*>(c); r && r->dateIncomplete()) field = r;
    if (auto* s = dynamic_cast<Sle_Date*>(c); s && isIncompleteDateText(s->text())) field = s;
    if (!field || !field->isEnabled()) continue;
    const DateEntryProblem problem = dateEntryProblem(field->text());
    utlMessageInfo(problem.text, problem.caption);
    field->setFocus(Qt::OtherFocusReason);
    // The text stays as typed, with the caret at its start and nothing selected.
    field->deselect();
    field->setCursorPosition(0);
    return false;
  }
  return true;
}

}  // namespace vz
