/*
 * Binds F1 in a window to one help topic: the help display and the shortcut are created as the
 * window's children, and each activation shows the topic captured at setup.
 */
#include "budget/helpkey.h"

#include <QShortcut>
#include <QWidget>

#include "platform/gui/helpdisplay.h"

namespace vz {

void addHelpKey(QWidget* window, const QString& helpFile, const QString& topic) {
  auto* help = new gui::HelpDisplay(helpFile, window);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
  QObject::connect(f1, &QShortcut::activated, help, [help, topic] { help->show(topic); });
}

}  // namespace vz
