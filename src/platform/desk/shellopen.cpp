#include "platform/desk/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <utility>

namespace vz::desk {

namespace {
DesktopOpener& opener() {
  static DesktopOpener f;
  return f;
}
ProgramStarter& starter() {
  static ProgramStarter f;
  return f;
}
}  // namespace

DesktopOpener setDesktopOpener(DesktopOpener f) { return std::exchange(opener(), std::move(f)); }

ProgramStarter setProgramStarter(ProgramStarter f) { return std::exchange(starter(), std::move(f)); }

bool shellOpen(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  if (opener()) return opener()(url);
  if (!QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(url);
}

bool openWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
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
