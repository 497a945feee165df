/*
 * Chooses the language for Qt's own dialogs and loads Qt's base translation for it into the
 * running application. qtDialogLanguage accepts a system language only when a qtbase file for it
 * exists in Qt's translations folder, and otherwise returns "de"; installQtTranslations then loads
 * the file for that answer.
 */
#include "platform/gui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace vz::gui {

namespace {

QString translationsPath() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool haveTranslation(const QString& language) {
  return QFileInfo::exists(QDir(translationsPath()).filePath(QStringLiteral("qtbase_%1.qm").arg(language)));
}

}  // namespace

void execWhileEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

QString qtDialogLanguage(const QLocale& system) {
  // English and the plain C locale say nothing about the user: the program speaks German there.
  const QLocale::Language language = system.language();
  if (language != QLocale::C && language != QLocale::English && language != QLocale::AnyLanguage) {
    // A locale name such as "fr_CH" gives "fr", so the file looked for is qtbase_fr.qm.
    const QString name = system.name().section(QLatin1Char('_'), 0, 0);
    if (haveTranslation(name)) return name;
  }
  return QStringLiteral("de");
}

bool installQtTranslations() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  // Parented to the application so it lives as long as it stays installed; deleted at once when
  // loading fails.
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_") + qtDialogLanguage(), translationsPath())) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace vz::gui
