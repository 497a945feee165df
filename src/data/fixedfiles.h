#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vz {

// The list of adjusted tables under the global store key FIXEDFILES: one entry per table whose
// structure the last check found different from its class, and per table it created, left
// alone or could not check, each with the reason. Emptied by every check that runs.
struct FixedFile {
  QString table;  // upper-case base name, "ETAT1"
  QString reason;
  bool operator==(const FixedFile&) const = default;
};

// Stores a new empty list.
void resetFixedFiles();
// The entries of the list, in the order they were added; empty when the key holds no list.
QList<FixedFile> fixedFiles();
// Appends an entry (a new list is stored first when the key holds none); returns its position.
int appendFixedFile(const QString& table, const QString& reason);
void setFixedFileReason(int position, const QString& reason);

// The lines the list of adjusted tables shows: "ETAT1: Struktur angepasst", in alphabetical order.
QStringList dlgRestore2Lines();

}  // namespace vz
