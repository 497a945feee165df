/*
 * Maps a start folder number to a path, lets the UI service's chooser pick a folder from there,
 * and keeps the cleaned path and its last name. The want-setters switch bits in biFlags and reset
 * startFolder.
 */
#include "util/utlchoosefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/base/uiservice.h"

namespace vz {

UtlChooseFolder::UtlChooseFolder(QWidget* owner, int start) : startFolder(start), m_owner(owner) {}

bool UtlChooseFolder::setBit(quint16 bit, bool on) {
  biFlags = on ? (biFlags | bit) : (biFlags & ~bit);
  return (biFlags & bit) != 0;
}

bool UtlChooseFolder::setWantFolders(bool on) {
  startFolder = 0;
  return setBit(kWantFolders, on);
}

bool UtlChooseFolder::setWantComputers(bool on) {
  startFolder = 0;
  return setBit(kWantComputers, on);
}

bool UtlChooseFolder::setWantPrinters(bool on) {
  // Start folder 4 has no path in startPath, so show opens no chooser while printers are wanted.
  startFolder = on ? 4 : 0;
  return setBit(kWantPrinters, on);
}

QString UtlChooseFolder::startPath(int start) {
  switch (start) {
    case 0:
    case 40:
      return QDir::homePath();
    case 5:
      return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 16:
      return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 26: {
      const QString env = qEnvironmentVariable("XDG_DATA_HOME");
      // An unset or empty XDG_DATA_HOME falls back to ~/.local/share.
      return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : env;
    }
    default:
      return {};
  }
}

UtlChooseFolder& UtlChooseFolder::show() {
  const QString root = startPath(startFolder);
  if (root.isEmpty()) return *this;
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  // The explaining text stands in the title when no caption is given.
  request.caption = caption.isEmpty() ? help : caption;
  request.directory = root;
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // Cancelling keeps the folder and path from an earlier call.
  if (chosen.isEmpty() || chosen.first().isEmpty()) return *this;
  QString p = QDir::cleanPath(chosen.first());
  m_path = p;
  const QString name = QFileInfo(p).fileName();
  // The root's file name is empty, so "/" becomes its own name.
  m_folder = name.isEmpty() ? p : name;
  return *this;
}

}  // namespace vz
