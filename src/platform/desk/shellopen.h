#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace vz::desk {

// Hands a file or folder to the desktop: a folder opens in the file manager, a file in the
// program the desktop has for its type. Never through a shell command line. False when nothing
// is there, the desktop has no program registered for the type (no file manager, no PDF viewer),
// or it refused; the caller says so.
bool shellOpen(const QString& path);
// Opens a web address (http or https only) in the desktop's browser; false for other schemes or
// when the desktop refused.
bool openWebAddress(const QUrl& url);
// Starts a program with arguments, detached, without a shell; false when it could not start.
bool startProgram(const QString& program, const QStringList& arguments = {});

// Where shellOpen and startProgram go (tests record the requests here); an unset function
// restores the desktop. Returns the previous one.
using DesktopOpener = std::function<bool(const QUrl& url)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

}  // namespace vz::desk
