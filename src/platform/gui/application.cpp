#include "platform/gui/application.h"

#include <QCoreApplication>

namespace vz::gui {

void execWhileEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace vz::gui
