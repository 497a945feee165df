#pragma once

#include <QString>

namespace vz::qxuser {

// "QXuser.INI", the settings the workstations of a data directory share, with its sections and
// keys: every reader and writer names them from here.

inline const QString kFileName = QStringLiteral("QXuser.INI");

inline const QString kBenutzer = QStringLiteral("Benutzer");  // the log-on bookkeeping
inline const QString kUserZahl = QStringLiteral("UserZahl");  // workstations logged on, 0 to 5
inline const QString kZugang = QStringLiteral("Zugang");      // "Nein" closes the start
// The values of a workstation's key ("QX1" … "QX5") in [Benutzer].
inline const QString kAngemeldet = QStringLiteral("ANgemeldet");
inline const QString kAbgemeldet = QStringLiteral("ABgemeldet");

inline const QString kInventar = QStringLiteral("Inventar");
inline const QString kNummerLaenge = QStringLiteral("NummerLaenge");

inline const QString kNetzbetrieb = QStringLiteral("Netzbetrieb");
inline const QString kNetz = QStringLiteral("Netz");

// A bookings window that could not write its account's totals: a count the next start reads
// (data/kontosummen.h).
inline const QString kEtat = QStringLiteral("Etat");
inline const QString kSummenOffen = QStringLiteral("SummenOffen");

inline const QString kSicherheitskopie = QStringLiteral("Sicherheitskopie");
inline const QString kKennwort = QStringLiteral("Kennwort");

// The file in `directory` (with or without its trailing "/"), found whatever its case.
QString path(const QString& directory);
// The file of the current data directory (CDATPFAD).
QString dataFile();

}  // namespace vz::qxuser
