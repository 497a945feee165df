/*
 * Turns system error numbers, Qt's English error texts and QFileDevice failures into German words
 * for message boxes. The text and file forms first look for the errno whose Qt text matches, by
 * asking Qt for the text of each number from 1 to 199, and then reuse the number form. A text with
 * no match, or one whose match the number form covers only by its generic fallback, keeps Qt's
 * wording.
 */
#include "platform/base/syserror.h"

#include <cerrno>

namespace vz {

// Several numbers share a text (EACCES and EPERM, EMFILE and ENFILE, the four network ones); 0
// gives the no-error text, which the file form reuses for NoError.
QString systemErrorText(int err) {
  switch (err) {
    case 0:
      return QStringLiteral("Kein Fehler");
    case ENOENT:
      return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case ENOTDIR:
      return QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis");
    case EISDIR:
      return QStringLiteral("Das ist ein Verzeichnis");
    case EACCES:
    case EPERM:
      return QStringLiteral("Keine Berechtigung");
    case EROFS:
      return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case ENOSPC:
      return QStringLiteral("Der Datenträger ist voll");
    case EDQUOT:
      return QStringLiteral("Der zugeteilte Speicherplatz ist erschöpft");
    case EFBIG:
      return QStringLiteral("Die Datei wird zu groß");
    case EIO:
      return QStringLiteral("Ein-/Ausgabefehler");
    case EEXIST:
      return QStringLiteral("Die Datei ist schon vorhanden");
    case ENOTEMPTY:
      return QStringLiteral("Das Verzeichnis ist nicht leer");
    case EBUSY:
      return QStringLiteral("Das Gerät oder die Datei ist belegt");
    case EAGAIN:
      return QStringLiteral("Die Datei ist im Moment gesperrt");
    case ENAMETOOLONG:
      return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
      return QStringLiteral("Zu viele Verknüpfungen im Pfad");
    case EXDEV:
      return QStringLiteral("Datei und Ziel liegen auf verschiedenen Datenträgern");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
      return QStringLiteral("Nicht genügend Speicher");
    case ENOLCK:
      return QStringLiteral("Keine Sperre verfügbar");
    case EINVAL:
      return QStringLiteral("Ungültiges Argument");
    case ENOSYS:
    case EOPNOTSUPP:
      return QStringLiteral("Vom Dateisystem nicht unterstützt");
    case ESTALE:
      return QStringLiteral("Die Netzwerkfreigabe ist nicht mehr gültig");
    case ETIMEDOUT:
      return QStringLiteral("Zeitüberschreitung");
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return QStringLiteral("Das Netzwerk oder der Rechner ist nicht erreichbar");
    case ENODEV:
    case ENXIO:
      return QStringLiteral("Das Gerät ist nicht vorhanden");
    case EINTR:
      return QStringLiteral("Unterbrochen");
    // Unnamed numbers keep the number itself, e.g. 255 gives "Systemfehler 255"; errorOfQtText
    // relies on this prefix to tell named numbers from unnamed ones.
    default:
      return QStringLiteral("Systemfehler %1").arg(err);
  }
}

namespace {

// The system error whose text Qt gave, 0 when the text is none Qt makes of an error number we name.
int errorOfQtText(const QString& qtText) {
  // An empty text names no error and is not searched for.
  if (qtText.isEmpty()) return 0;
  for (int err = 1; err < 200; ++err)
    if (qt_error_string(err) == qtText && !systemErrorText(err).startsWith(QLatin1String("Systemfehler"))) return err;
  // No match within 1 to 199: the callers keep the text or fall back on the file's error kind.
  return 0;
}

}  // namespace

QString systemErrorText(const QString& qtText) {
  const int err = errorOfQtText(qtText);
  // A text that is Qt's wording for ENOENT becomes the German not-found text; any unmatched text
  // comes back unchanged.
  return err ? systemErrorText(err) : qtText;
}

QString systemErrorText(const QFileDevice& file) {
  // The system error wins over the error kind: when the file's error string is Qt's text for
  // EACCES, an OpenError reads as missing permission, not as the generic open text.
  if (const int err = errorOfQtText(file.errorString())) return systemErrorText(err);
  switch (file.error()) {
    case QFileDevice::NoError:
      return systemErrorText(0);
    case QFileDevice::ReadError:
      return QStringLiteral("Lesefehler");
    case QFileDevice::WriteError:
      return QStringLiteral("Schreibfehler");
    case QFileDevice::FatalError:
      return QStringLiteral("Schwerer Fehler beim Zugriff auf die Datei");
    case QFileDevice::ResourceError:
      return QStringLiteral("Nicht genügend Speicher oder Speicherplatz");
    case QFileDevice::OpenError:
      return QStringLiteral("Die Datei lässt sich nicht öffnen");
    case QFileDevice::AbortError:
      return QStringLiteral("Abgebrochen");
    case QFileDevice::TimeOutError:
      return QStringLiteral("Zeitüberschreitung");
    case QFileDevice::RemoveError:
      return QStringLiteral("Die Datei lässt sich nicht löschen");
    case QFileDevice::RenameError:
      return QStringLiteral("Die Datei lässt sich nicht umbenennen");
    case QFileDevice::PositionError:
      return QStringLiteral("Die Stelle in der Datei lässt sich nicht erreichen");
    case QFileDevice::ResizeError:
      return QStringLiteral("Die Größe der Datei lässt sich nicht ändern");
    case QFileDevice::PermissionsError:
      return QStringLiteral("Die Rechte der Datei lassen sich nicht ändern");
    case QFileDevice::CopyError:
      return QStringLiteral("Die Datei lässt sich nicht kopieren");
    case QFileDevice::UnspecifiedError:
      break;
  }
  // Reached for UnspecifiedError and for any kind value the switch does not list.
  return QStringLiteral("Unbekannter Fehler beim Zugriff auf die Datei");
}

}  // namespace vz
