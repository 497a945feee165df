/*
 * Gives a window an F1 key that opens a help display at a fixed topic; an empty help file name
 * falls back to vuzire.hlp.
 */
#include "printouts/printhelp.h"

#include <QShortcut>
#include <QWidget>

#include "platform/gui/helpdisplay.h"

namespace vz {

gui::HelpDisplay* addHelpKey(QWidget* window, const QString& topic, const QString& helpFile) {
  auto* help = new gui::HelpDisplay(helpFile.isEmpty() ? QStringLiteral("vuzire.hlp") : helpFile, window);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
  // The topic is captured by value, so it outlives the caller's argument.
  QObject::connect(f1, &QShortcut::activated, help, [help, topic] { help->show(topic); });
  return help;
}

}  // namespace vz
