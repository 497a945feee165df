#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vz {

// The program's constants in the global store, the default settings files, the browser version
// and dotted version numbers.

inline constexpr const char* kProgramName = "VU-ZIRE";
inline constexpr const char* kProgramVersion = "4.1.006";
inline constexpr const char* kProgramId = "vuzire";

// The day this program was built, "(DD.MM.YYYY)" (ERSTELLUNGSDATUM).
QString buildDateText();

// Gives the platform layer the program's name and short name (platform/base/product.h).
void installProductSettings();

// One key of a settings file with its default value.
struct IniDefault {
  QString section;
  QString key;
  QString value;
};

// The keys of "VUZIRE.INI" (settings directory) and "QXuser.INI" (data directory) that the
// program writes with their defaults, in the order they are written. VUZIRE.INI's data directory
// default is the one given.
std::vector<IniDefault> vuzireIniDefaults(const QString& dataDirectory);
std::vector<IniDefault> qxUserIniDefaults();

// Stores QXEXE, QXPRGNAME, QXVERSION, ERSTELLUNGSDATUM, QXINIDATEI, QXTITEL (with VUZIRE.INI
// [Setup] Zusatztitel of CINIPFAD), CRSS, and the school's name CNS (Zusatztitel) and place CSO
// ([Setup] Schulort); the start-up run also sets ETATOPEN to 0, a later run (after the settings
// dialog) leaves it.
void generateGlobals(bool startUp = true);

// Writes every key of VUZIRE.INI (CINIPFAD) and QXuser.INI (CDATPFAD) that is missing with its
// default; keys already there keep their values. Each file is changed in one locked step. A data
// directory in a network form gets no file. False when a file could not be written.
bool iniDatei();

// Stores in IEVERSION the major version of the desktop's web browser (0 when there is none).
void checkIe();
// The number the version text starts with, its first digit alone ("9.11" gives 9); 0 when the
// text does not start with a digit.
int ieMajorVersion(const QString& versionText);
// Where checkIe takes the browser's version text from (the registry stand-in plugs in here). By
// default "9.11", as the newest Windows browser reports itself, when the desktop can open web pages
// (xdg-open is installed), else empty.
void setBrowserVersionSource(std::function<QString()> source);

// True when the dotted version `newVersion` is later than `oldVersion`; the first three numbers are
// compared ("4.1.10" is later than "4.1.9", "4.1.006" equals "4.1.6"); a missing number counts as
// 0.
bool checkVersion(const QString& newVersion, const QString& oldVersion);

// The texts between the separators, each trimmed; an empty text gives one empty item, two
// separators in a row an empty item between them.
QStringList string2Array(const QString& text, const QString& separator = QStringLiteral(","));

}  // namespace vz
