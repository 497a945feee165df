/*
 * Builds the program's error exception, whose what() text is made once from the ErrorInfo it
 * carries, and gives the short German text for a general error code. The record stays reachable
 * and changeable through info() after the throw.
 */
#include "platform/base/error.h"

namespace vz {

namespace {
std::string summary(const ErrorInfo& i) {
  // Without a description the code stands in, and a file name is added in brackets: genCode 21
  // with file "a.dbf" gives "Fehler 21 (a.dbf)".
  QString s = i.description.isEmpty() ? QStringLiteral("Fehler %1").arg(i.genCode) : i.description;
  if (!i.fileName.isEmpty()) s += QStringLiteral(" (%1)").arg(i.fileName);
  return s.toStdString();
}
}  // namespace

QString genCodeText(int genCode) {
  switch (genCode) {
    case gencode::kCreate:
      return QStringLiteral("Fehler beim Anlegen");
    case gencode::kOpen:
      return QStringLiteral("Fehler beim Öffnen");
    case gencode::kRead:
      return QStringLiteral("Lesefehler");
    case gencode::kWrite:
      return QStringLiteral("Schreibfehler");
    case gencode::kArgument:
      return QStringLiteral("Falsches Argument");
    case gencode::kLock:
      return QStringLiteral("Sperrverletzung");
    case gencode::kDataType:
      return QStringLiteral("Falscher Datentyp");
    case gencode::kDataWidth:
      return QStringLiteral("Wert passt nicht in das Feld");
    case gencode::kAppendLock:
      return QStringLiteral("Sperre beim Anhängen fehlgeschlagen");
    case gencode::kCorruption:
      return QStringLiteral("Datei beschädigt");
    case gencode::kNoField:
      return QStringLiteral("Feld oder Alias unbekannt");
    default:
      // Codes without a case, kBadArgument among them, come out as "Fehler <n>".
      return QStringLiteral("Fehler %1").arg(genCode);
  }
}

// The base is initialised before m_info, so summary reads info before it is moved away.
VzError::VzError(ErrorInfo info) : std::runtime_error(summary(info)), m_info(std::move(info)) {}

}  // namespace vz
