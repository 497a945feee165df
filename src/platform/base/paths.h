#pragma once

#include <QString>
#include <QStringView>

namespace vz {

// Path helpers. Paths use the native "/"; every directory path the program keeps ends with "/".
// Text taken over from Windows settings may still hold "\": joinPath turns it into "/", and the
// file-name helpers accept either as a separator.

// Without blanks around it and ending with "/"; an empty text gives "/".
QString checkPath(QStringView path);
// The parent directory with its trailing "/": the last character is dropped and the rest is cut
// after its last separator ("/a/b/" and "/a/b" give "/a/"); empty when no separator remains.
QString getRoot(QStringView path);
// "/" for an absolute path, "//server/share" for a network path, empty for a relative one.
QString pathRoot(QStringView path);
// Joins with exactly one "/" ("\" in either part counts as "/"); an empty directory gives the
// name alone; a trailing "/" of the result is dropped unless the result is the root "/".
QString joinPath(QStringView directory, QStringView name);

// Up to and including the last separator; empty when there is none.
QString fileDirectory(QStringView path);
// The part after the last separator without its extension ("/a/B.TAR.GZ" gives "B.TAR").
QString fileBaseName(QStringView path);
// From the last "." after the last separator to the end, dot included; else empty.
QString fileExtension(QStringView path);

// True when the path names an existing directory; each level is matched without regard to case.
bool directoryExists(const QString& path);
// Creates every missing level below the path's root (existing levels are found whatever their
// case, new ones get the given spelling). False for a relative path (nothing is created) and at
// the first level that cannot be created.
bool makeDirectoryPath(const QString& path);

// The machine-wide folder for the product root: $<ID>_APPDATA (ProductSettings), else $XDG_DATA_HOME, else
// ~/.local/share; without a trailing "/".
QString commonAppDataFolder();

}  // namespace vz
