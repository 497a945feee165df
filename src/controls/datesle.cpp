#include "controls/datesle.h"

#include "controls/calendar.h"

namespace vz {

PeDateSleContextMenu::PeDateSleContextMenu(QObject* owner) : gui::Menu(u"PEDateSleContextMenu", owner) {}

DateSle::DateSle(gui::Window* owner, int id) : RightSle(owner, id) {
  attachButton(QStringLiteral("IBM_CALUP"), QStringLiteral("IBM_CALDN"));
  setFieldSpec(db::FieldSpec({}, u'D', 10));
  setContextMenu(new PeDateSleContextMenu(this));
  setValue(Date());
  setFirstDayOfTheWeek(firstDayOfTheWeekFromLocale(QLocale()));
}

}  // namespace vz
