/*
 * Decides whether the update plug-in file may be loaded and, if so, loads and starts it.
 * updatePluginRefusal checks the program directory first and then the file through one opened
 * descriptor, which it hands back. inetUpdateAlt turns any refusal into a message box and loads
 * the library through that same descriptor. It then looks up the LoadPlugin entry, passes the
 * plug-in four named values and runs it.
 */
#include "update/updateplugin.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/paths.h"
#include "platform/base/pathresolver.h"
#include "update/updatesettings.h"

namespace vz {
namespace {

// True when the group or others hold write permission: mode 0775 gives true, 0755 gives false.
bool othersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

QString updatePluginRefusal(const QString& path, uid_t trustedOwner, int* fd) {
  *fd = -1;
  // The directory checked is the one holding the file, so a file in a directory others may change
  // is refused even if the file itself would pass.
  const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
  struct stat st {};
  if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return QStringLiteral("Der Programmordner fehlt.");
  if (st.st_uid != trustedOwner || othersMayWrite(st))
    return QStringLiteral("Der Programmordner gehört nicht der Systemverwaltung oder andere dürfen ihn ändern.");
  // The file is checked as it is opened, so it cannot be swapped between the check and the load.
  // Opened without blocking: a pipe or a device in its place must not hold the command up.
  const int f = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (f < 0) return QStringLiteral("Die Datei lässt sich nicht öffnen (oder ist ein Verweis).");
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(f);
    return QStringLiteral("Die Datei ist keine gewöhnliche Datei.");
  }
  // Blocking mode is restored once the descriptor is known to be a regular file, so later reads
  // through it behave normally. A failure here refuses the file and closes the descriptor.
  const int flags = ::fcntl(f, F_GETFL);
  if (flags < 0 || ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(f);
    return QStringLiteral("Die Datei lässt sich nicht öffnen.");
  }
  // Owner and mode come from fstat on the open descriptor, the same object that is later loaded.
  if (st.st_uid != trustedOwner || othersMayWrite(st)) {
    ::close(f);
    return QStringLiteral("Die Datei gehört nicht der Systemverwaltung oder andere dürfen sie ändern.");
  }
  *fd = f;
  return {};
}

void inetUpdateAlt(QWidget*, uid_t trustedOwner) {
  const QString updateDir = resolvePath(checkPath(globalText("CUPDATEPFAD")));
  QDir().mkpath(updateDir);
  const QString name = QString::fromLatin1(kUpdatePluginName);
  const QString path = resolvePath(checkPath(globalText("CPRGPFAD"))) + name;
  const QString hinweis = QStringLiteral("Hinweis");
  // A dangling link is not reported as missing. It goes on to the refusal, whose O_NOFOLLOW open
  // names it as a link.
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
    utlMessageAlert(QStringLiteral("Datei ") + name + QStringLiteral(" nicht gefunden!"), hinweis);
    return;
  }
  int fd = -1;
  const QString refusal = updatePluginRefusal(path, trustedOwner, &fd);
  if (!refusal.isEmpty()) {
    utlMessageAlert(QStringLiteral("Die Erweiterung ") + name + QStringLiteral(" wird nicht geladen:\r\n") + refusal +
                        QStringLiteral("\r\n\r\nGeladen wird nur eine Datei im Programmordner, die der "
                                       "Systemverwaltung (root) gehört und die niemand sonst ändern kann."),
                    hinweis);
    return;
  }
  // Loaded through the descriptor that was checked; the library stays loaded.
  void* library = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  // The entry point is looked up only when the library opened. A null result at any step ends in
  // the same failure box.
  auto load = library ? reinterpret_cast<VzLoadPlugin>(::dlsym(library, "LoadPlugin")) : nullptr;
  VzUpdatePlugin* plugin = load ? load(QCoreApplication::instance()) : nullptr;
  if (!plugin || !plugin->setValue || !plugin->run) {
    utlMessageAlert(QStringLiteral("Die Erweiterung ") + name + QStringLiteral(" lässt sich nicht laden."), hinweis);
    return;
  }
  // Each value reaches the plug-in as UTF-8 text that lives only for the duration of the setValue
  // call.
  const auto set = [plugin](const char* key, const QString& value) {
    plugin->setValue(plugin->object, key, value.toUtf8().constData());
  };
  set("CUPDATEPATH", updateDir);
  set("CPRGPFAD", resolvePath(checkPath(globalText("CPRGPFAD"))));
  set("CURL", UpdateSettings::current().baseUrl);
  set("CVERSION", globalText("QXVERSION"));
  // run starts only after all four values are set.
  plugin->run(plugin->object);
}

}  // namespace vz
