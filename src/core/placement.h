#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <optional>

#include "platform/base/windowplacement.h"

namespace vz {

// Window placement kept in the school's VUZIRE.INI: section = the window's name, key
// "Position", value = the ten integers of WindowPlacement (platform/base/windowplacement.h)
// joined by ",", the form such entries have in INI files.

// What a window offers the placement functions; the GUI layer's windows implement it.
class PlacementWindow {
 public:
  virtual ~PlacementWindow() = default;
  // The window's current placement; nullopt when it cannot be read.
  virtual std::optional<WindowPlacement> windowPlacement() const = 0;
  // Applies a placement (moving a window that would lie wholly off the screen back into
  // view); false when the platform refused it.
  virtual bool setWindowPlacement(const WindowPlacement& placement) = 0;
};

// The placement sections that "Fenster auf Standard setzen" deletes, in that order.
QStringList placementSections();

// The settings file of the placements: CINIPFAD + QXINIDATEI.
QString placementFile();

// Pieces of a text: each occurrence of the separator ends a piece (empty pieces included); the
// rest is the last piece unless it is empty or blank. An empty text gives no piece.
QStringList splitString(QStringView text, QStringView separator);
// The n-th piece (from 1), untrimmed; an empty text when there are fewer pieces.
QString token2(QStringView text, QStringView separator, int n);
inline QString token2(QStringView text, int n) { return token2(text, u",", n); }

// True when the value splits into exactly ten pieces.
bool checkWindowPlacement(const QString& value);
QString formatWindowPlacement(const WindowPlacement& placement);
// The ten pieces as numbers (blanks around a piece ignored, a piece that is no number is 0);
// nullopt when the value is not valid.
std::optional<WindowPlacement> parseWindowPlacement(const QString& value);

// True when the window's placement could be read and was written.
bool saveWindowPlacement(PlacementWindow& window, const QString& name);
// True when a valid value was found and the window took it; an invalid value is deleted.
bool loadWindowPlacement(PlacementWindow& window, const QString& name);

void saveFenster(const QString& name, PlacementWindow& window);
void restoreFenster(const QString& name, PlacementWindow& window);

// Removes the placement sections from the school's VUZIRE.INI (missing ones are skipped).
// False when the file could not be written.
bool deletePlacementSections();

// The wait cursor: 0 shows the hourglass, any other number the arrow again. Does nothing
// without a running GUI application.
void sandUhr(int n);

// The hourglass for the lifetime of the object. One inside another (or inside a sandUhr(0))
// leaves the cursor to the outer one.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_owner = false;
};

}  // namespace vz
