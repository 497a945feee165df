#pragma once

#include <QLocale>
#include <QString>

namespace vz::gui {

// The message loop's modes that long operations use between their steps.
// Runs the events that are pending now and returns (it does not wait for new ones).
void execWhileEvents();

// The language of Qt's own dialogs (file, print, colour, the buttons of message boxes): the
// system's when Qt has a translation for it, else German, the program's language. "de", "fr" …
QString qtDialogLanguage(const QLocale& system = QLocale::system());
// Loads Qt's translations for that language into the application; false when none was found.
bool installQtTranslations();

}  // namespace vz::gui
