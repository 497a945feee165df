/*
 * Opens files, folders, web addresses and programs through the desktop. Each request goes to a
 * replaceable function when one is set, and to Qt's desktop services or a detached process
 * otherwise. For files there is an extra step first: the file must exist and xdg-mime must report
 * a default program for its MIME type before the desktop is asked.
 */
#include "platform/desk/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace vz::desk {

namespace {
// Function-local statics hold the replacement functions; an empty function means the real desktop
// is used.
DesktopOpener& opener() {
  static DesktopOpener f;
  return f;
}
ProgramStarter& starter() {
  static ProgramStarter f;
  return f;
}
// Whether the desktop has a program for the type: xdg-open hands a file on without telling when
// nothing is registered, so the registration is asked for first.
bool desktopHandles(const QString& path) {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return false;
  const QString type =
      QFileInfo(path).isDir() ? QStringLiteral("inode/directory") : QMimeDatabase().mimeTypeForFile(path).name();
  QProcess p;
  p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!p.waitForFinished(3000)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  // Any non-empty answer from a successful run counts as a registered program.
  return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

DesktopOpener setDesktopOpener(DesktopOpener f) { return std::exchange(opener(), std::move(f)); }

ProgramStarter setProgramStarter(ProgramStarter f) { return std::exchange(starter(), std::move(f)); }

bool shellOpen(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  // A set opener receives every request, even for paths that do not exist, with the path made
  // absolute first.
  if (opener()) return opener()(url);
  if (!QFileInfo::exists(path) || !desktopHandles(path)) return false;
  return QDesktopServices::openUrl(url);
}

bool openWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // Refuses invalid URLs, URLs without a host, and any scheme other than http or https, compared
  // without regard to case.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    return false;
  if (opener()) return opener()(url);
  return QDesktopServices::openUrl(url);
}

bool startProgram(const QString& program, const QStringList& arguments) {
  if (starter()) return starter()(program, arguments);
  return QProcess::startDetached(program, arguments);
}

}  // namespace vz::desk
