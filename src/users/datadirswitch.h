#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vz {

// The change of this workstation's data directory, either to a directory that another computer
// already works with ("Peer-to-Peer") or to a new directory that gets a copy of the current data
// ("Server"). The steps show their own boxes through the UI service.
//
// A change is refused while other workstations are logged on in the current directory or windows
// are open. A new directory is built beside its final place, every copied file is read back and
// compared, and it is put in place with one rename; any failure removes it and stores nothing.
// Once the change is stored, this workstation logs off in the old directory (its log table and
// QXuser.INI) and on in the new one, and CDATPFAD, CREPPFAD, CUPDATEPFAD and the current directory
// follow.
class DataDirSwitch {
 public:
  using Copier = std::function<bool(const QString& from, const QString& to, QString* error)>;

  // `windowsOpen` tells whether windows of the program are open; `copier` copies one file and
  // reads it back (the default is copyFileVerified).
  explicit DataDirSwitch(std::function<bool()> windowsOpen = {}, Copier copier = {});

  // Trimmed, "\" read as "/", ending with "/"; empty for a blank text.
  static QString normalized(const QString& path);
  // Whether two directory paths name the same directory (the same text, else the same place).
  static bool samePlace(const QString& a, const QString& b);

  // The access test: an absolute path in which a file can be created and erased. False after the
  // warning that names the path as typed.
  bool checkAccess(const QString& typed) const;
  // False after the box that refuses a network path in a form the program does not support.
  bool refuseNetworkForm(const QString& typed) const;
  // False after the box that says why the data directory cannot be left now.
  bool mayLeave() const;

  // The server way: creates the typed directory with a copy of the current data; the new
  // directory (normalized) when it is in place, nothing after the box that said why not.
  std::optional<QString> createServerDirectory(const QString& typed);
  // The peer way: true when the directory exists and holds the accounts table, else false after
  // the warning. A job cut off there is finished or undone first, with the start's box.
  bool checkPeerDirectory(const QString& directory) const;

  // Stores the directory in VUZIRE.INI [Setup] Datenverzeichnis and moves this workstation there:
  // log-off in the old directory, the store's paths and the current directory, log-on in the new
  // one with the user of the current run; a job cut off there is finished or undone first, with
  // the start's box. False (nothing changed) when the setting could not be written or the
  // directory does not hold one whole set of files.
  bool commit(const QString& directory);

 private:
  bool copyData(const QString& staging, QString* error) const;

  std::function<bool()> m_windowsOpen;
  Copier m_copy;
};

}  // namespace vz
