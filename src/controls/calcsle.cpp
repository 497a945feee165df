/*
 * Builds the calculator entry fields on RightSle. Each field gets its own context menu, and
 * PbCalcSle also attaches a button made from CALCUP and CALCDN.
 */
#include "controls/calcsle.h"

#include <QMouseEvent>

namespace vz {

CalcSleContextMenu::CalcSleContextMenu(QObject* owner) : gui::Menu(u"CalcSLEContextMenu", owner) {}

CalcSle::CalcSle(gui::Window* owner, int id) : RightSle(owner, id) { setContextMenu(new CalcSleContextMenu(this)); }

bool CalcSle::opensCalculator() const { return fieldSpec().valType() == u'N' && !isReadOnly(); }

bool CalcSle::dispatch(QEvent* e) {
  if (opensCalculator()) {
    // A left release only clears replace-all and still reaches RightSle; a double-click opens the
    // calculator and is consumed.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      setReplaceAll(false);
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      showCalc();
      return true;
    }
  }
  return RightSle::dispatch(e);
}

void CalcSle::menuCommand(int id) {
  // Any other id, or a field that is not numeric or is read-only, does nothing here.
  if (id == 24328 && opensCalculator()) showCalc();
}

PbCalcSle::PbCalcSle(gui::Window* owner, int id) : CalcSle(owner, id) {
  attachButton(QStringLiteral("CALCUP"), QStringLiteral("CALCDN"));
}

}  // namespace vz
