#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace vz {

// Lets the user pick a folder (through the UI service's folder chooser) and gives its display
// name and path. The start folder is a shell folder number: 0 the user's whole space (the home
// folder), 5 the documents, 16 the desktop folder, 26 the application data, 40 the profile;
// the printers folder (4) and other numbers have no folder here, so no chooser opens.
class UtlChooseFolder {
 public:
  static constexpr quint16 kWantFolders = 0x0001;
  static constexpr quint16 kStatusText = 0x0004;
  static constexpr quint16 kWantComputers = 0x1000;
  static constexpr quint16 kWantPrinters = 0x2000;

  explicit UtlChooseFolder(QWidget* owner = nullptr, int startFolder = 0);

  quint16 biFlags = 0;
  int startFolder = 0;
  bool showStatus = false;
  QString caption;
  QString help;

  bool wantFolders() const { return biFlags & kWantFolders; }
  bool setWantFolders(bool on);
  bool wantComputers() const { return biFlags & kWantComputers; }
  bool setWantComputers(bool on);
  bool wantPrinters() const { return biFlags & kWantPrinters; }
  bool setWantPrinters(bool on);

  UtlChooseFolder& show();
  // The chosen folder's name; empty when nothing was chosen.
  QString folder() const { return m_folder; }
  // Its path without a trailing "/" (except the root); empty when nothing was chosen.
  QString path() const { return m_path; }

  // The folder a start folder number stands for; empty when there is none.
  static QString startPath(int startFolder);

 private:
  bool setBit(quint16 bit, bool on);

  QWidget* m_owner;
  QString m_folder;
  QString m_path;
};

}  // namespace vz
