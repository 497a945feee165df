/*
 * Helpers shared by the db tests. dumpTable opens a table shared and read-only, turns deleted
 * hiding off, and formats every record with dumpLine. pythonWithDbf looks for a python3 that can
 * import dbf. sampleStructure gives one field each of types C, N, D, L and M.
 */
#include "dbtestutil.h"

#include <QStandardPaths>

#include "platform/base/date.h"
#include "support/testsupport.h"

namespace vz::db::dbtest {

QString dumpLine(const DbServer& s) {
  QStringList parts{QString::number(s.recNo()), s.deleted() ? QStringLiteral("D") : QStringLiteral(" ")};
  const DbStructure fields = s.dbStruct();
  for (int i = 0; i < fields.size(); ++i) {
    // fieldGet counts fields from 1, the structure list from 0.
    const Value v = s.fieldGet(i + 1);
    switch (fields[i].type.unicode()) {
      case 'N':
        parts << QString::number(v.toNumber(), 'f', fields[i].decimals);
        break;
      case 'D':
        // An empty date gives an empty part instead of passing through dtos.
        parts << (v.toDate().isEmpty() ? QString() : dtos(v.toDate()));
        break;
      case 'L':
        parts << (v.toLogic() ? QStringLiteral("T") : QStringLiteral("F"));
        break;
      case 'M':
        // CRLF pairs are replaced first, so each pair becomes one "\n" and not two.
        parts << v.toString()
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
                     .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        break;
      default: {
        QString t = v.toString();
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        parts << t;
      }
    }
  }
  return parts.join(QLatin1Char('|'));
}

QStringList dumpTable(const QString& path) {
  // Read-only, so dumping can never change the table.
  DbServer s(path, {ShareMode::Shared, true});
  QStringList lines;
  if (!s.used()) return lines;
  s.setDeletedHidden(false);
  for (s.goTop(); !s.eof(); s.skip()) lines << dumpLine(s);
  return lines;
}

QString pythonWithDbf() {
  // The fixed path comes first; the PATH result may be the same program, which is then run twice.
  QStringList candidates{QStringLiteral("/usr/bin/python3")};
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (!onPath.isEmpty()) candidates << onPath;
  for (const QString& py : candidates)
    if (vz::test::runProgram(py, {QStringLiteral("-c"), QStringLiteral("import dbf")}).ok) return py;
  return {};
}

DbStructure sampleStructure() {
  return {{QStringLiteral("NAME"), QLatin1Char('C'), 20},    {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
          {QStringLiteral("MENGE"), QLatin1Char('N'), 3, 0}, {QStringLiteral("DATUM"), QLatin1Char('D'), 8},
          {QStringLiteral("AKTIV"), QLatin1Char('L'), 1},    {QStringLiteral("NOTIZ"), QLatin1Char('M'), 10}};
}

}  // namespace vz::db::dbtest
