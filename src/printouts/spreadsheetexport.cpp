/*
 * Turns a list window's grid into an export table and a spreadsheet file and hands the spreadsheet
 * to the desktop. exportList drives the steps in order: exportRows reads the shown columns and
 * records into an ExportTable, writeExportTable stores it as a table in the settings directory,
 * and showExcelAllgemein writes the spreadsheet with writeSpreadsheet and opens it. The
 * ExportTable is the only data passed between the steps, so both files come from the same rows.
 * Each writer reports its failure as text, which the callers show in a message box.
 */
#include "printouts/spreadsheetexport.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <cerrno>
#include <optional>

#include "core/calltrace.h"
#include "core/errorhandler.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/clocale.h"
#include "core/placement.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/base/syserror.h"
#include "platform/db/dbserver.h"
#include "platform/desk/registry.h"
#include "platform/desk/shellopen.h"
#include "platform/grid/databrowser.h"

namespace vz {

namespace {

// The library's reasons are English; a failed file step names the system's error as well.
QString xlsxErrorText(lxw_error e, int err) {
  // The caller passes errno as read right after the failing library call, so the system's reason
  // belongs to that step.
  switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return systemErrorText(ENOMEM);
    case LXW_ERROR_CREATING_XLSX_FILE:
      return QStringLiteral("Die Datei lässt sich nicht anlegen: ") + systemErrorText(err);
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return QStringLiteral("Eine Zwischendatei lässt sich nicht anlegen oder lesen: ") + systemErrorText(err);
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return QStringLiteral("Die Datei lässt sich nicht schreiben: ") + systemErrorText(err);
    default:
      return QStringLiteral("Die Tabelle lässt sich nicht schreiben (Fehler %1 der Tabellenausgabe).").arg(int(e));
  }
}

const QString kHinweis = QStringLiteral("Hinweis");

// An empty setting stays empty, so the export names become relative names; otherwise a missing
// trailing slash is added so that a file name can be appended directly.
QString settingsDirectory() {
  QString dir = globalText("CINIPFAD");
  if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
  return dir;
}

// Spreadsheet number format for a field's decimals: "0", "0.0", "0.00" …
QByteArray numberFormat(int decimals) {
  // For example, 2 decimals give "0.00" and 0 or fewer decimals give "0".
  if (decimals <= 0) return QByteArrayLiteral("0");
  return QByteArrayLiteral("0.") + QByteArray(decimals, '0');
}

// Owns the library's workbook handle. close() hands the handle over and clears it, so the
// destructor closes only a workbook that an early return left open.
class Workbook {
 public:
  explicit Workbook(const QByteArray& path) : m_book(workbook_new(path.constData())) {}
  ~Workbook() {
    if (m_book) workbook_close(m_book);  // only after a failure; close() releases it otherwise
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  lxw_workbook* get() const { return m_book; }
  lxw_error close() {
    lxw_workbook* book = m_book;
    m_book = nullptr;
    return workbook_close(book);
  }

 private:
  lxw_workbook* m_book;
};

}  // namespace

QString excelColumn(std::uint32_t n) {
  // 702 is 26 one-letter names plus 26 × 26 two-letter names; three-letter columns are not
  // produced.
  if (n < 1 || n > 702) return {};
  const auto letter = [](std::uint32_t i) { return QChar(char16_t(u'A' + i)); };
  if (n <= 26) return QString(letter(n - 1));
  // For example, n = 28 gives (27 / 26) − 1 = 0, which is "A", and 27 % 26 = 1, which is "B", so
  // the result is "AB".
  return QString(letter((n - 1) / 26 - 1)) + letter((n - 1) % 26);
}

ExportTable exportRows(grid::DataBrowser& grid) {
  ExportTable table;
  db::DbServer* server = grid.server();
  if (!server || !server->used()) return table;
  const db::DbStructure structure = server->dbStruct();
  QList<int> positions;
  QList<db::Expression> expressions;
  for (int n = 1; n <= grid.columnCount(); ++n) {
    const grid::GridColumn& c = grid.column(n);
    // A column bound to a real field takes that field's definition, with type F written as N. Any
    // other column gets a definition built from the column's name, cut to 10 characters and
    // upper-cased, and from its own type and sizes.
    if (c.fieldPos > 0 && c.fieldPos <= structure.size()) {
      db::FieldDef f = structure.at(c.fieldPos - 1);
      if (f.type == u'F') f.type = u'N';
      table.fields << f;
    } else {
      table.fields << db::FieldDef(c.name.left(10).toUpper(), c.type, c.length, c.decimals);
    }
    positions << c.fieldPos;
    expressions << c.expression;
  }
  // Notifications stay suspended while the server moves through every record, and they are reset
  // before the final goTop.
  server->suspendNotification();
  // Records the server's reason, or a general text when there is none, and returns false so the
  // loop condition stops the walk.
  const auto failed = [&] {
    const std::optional<ErrorInfo>& status = server->status();
    table.error = status && !status->description.isEmpty() ? status->description
                                                           : QStringLiteral("Die Tabelle kann nicht gelesen werden.");
    return false;
  };
  // Both goTop and skip fall through to failed() when they do not succeed. Rows read before the
  // failing step stay in the table, and the error tells the caller that the table is incomplete.
  for (bool ok = server->goTop() || failed(); ok && !server->eof(); ok = server->skip() || failed()) {
    QList<Value> row;
    row.reserve(positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
      // A column without a field position gets its expression evaluated at the current record
      // number.
      Value v = positions[i] > 0 ? server->fieldGet(positions[i]) : server->evaluateAt(expressions[i], server->recNo());
      if (v.typeCode() == u'C') v = v.toString().trimmed();
      row << v;
    }
    table.rows << row;
  }
  server->resetNotification();
  // Leaves the server on its first record whether the walk ended at eof or on an error.
  server->goTop();
  return table;
}

bool writeExportTable(const QString& path, const ExportTable& table, QString* error) {
  // For as long as it lives, the handler answers every raised error with a default outcome. The
  // reasons are then read from the status instead.
  const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
  // The table layer's text, and the system's reason where a system call failed (its own codes
  // for a file held by others already say it all).
  const auto fail = [&](const std::optional<ErrorInfo>& info, const QString& otherwise) {
    // Without an error target, only the false result is returned. With no info at all, the
    // fallback text is used.
    if (!error) return false;
    if (!info) {
      *error = otherwise;
      return false;
    }
    *error = info->description.isEmpty() ? otherwise : info->description;
    if (info->osCode != 0 && info->osCode != oscode::kSharingViolation && info->osCode != oscode::kLockViolation)
      *error += QStringLiteral(": ") + systemErrorText(info->osCode);
    return false;
  };
  ErrorInfo info;
  // The fallback here is empty, so a creation failure without a description leaves the error text
  // empty apart from any system reason.
  if (!db::DbServer::create(path, table.fields, CodePage::Oem, &info)) return fail(info, {});
  db::DbServer out(path, db::OpenOptions(db::ShareMode::Exclusive));
  if (!out.used()) return fail(out.status(), QStringLiteral("Die Tabelle lässt sich nicht öffnen."));
  for (const QList<Value>& row : table.rows) {
    if (!out.append()) return fail(out.status(), QStringLiteral("Ein Satz lässt sich nicht anfügen."));
    // Field numbers are 1-based: the value at index i goes to field i + 1, in the order of
    // table.fields.
    for (qsizetype i = 0; i < row.size(); ++i)
      if (!out.fieldPut(int(i) + 1, row[i]))
        return fail(out.status(), QStringLiteral("Ein Feld lässt sich nicht schreiben."));
  }
  if (!out.close()) return fail(out.status(), QStringLiteral("Die Tabelle lässt sich nicht schließen."));
  return true;
}

bool writeSpreadsheet(const QString& path, const ExportTable& table, QString* error) {
  // The file is written under this temporary name. A stale temp file from an earlier run is
  // removed first, and every failure removes it again, so a failure leaves no partial file under
  // either name.
  const QString temp = path + QStringLiteral(".tmp");
  QFile::remove(temp);
  const auto fail = [&](const QString& why) {
    QFile::remove(temp);
    if (error) *error = why;
    return false;
  };
  {
    // The library writes numbers and column widths with the C library: OOXML wants the point.
    const CNumberScope cNumbers;
    // The inner block ends before the file checks below. This way the workbook is closed and the
    // number scope has ended before the temp file is reopened.
    Workbook book(QFile::encodeName(temp));
    if (!book.get()) return fail(QStringLiteral("Die Datei lässt sich nicht anlegen."));
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), kExportSheet);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book.get());
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    // Holds one entry per field, in field order, so a column index picks its format. Non-numeric
    // fields get nullptr, which means no format.
    QList<lxw_format*> numberFormats;
    for (const db::FieldDef& f : table.fields) {
      lxw_format* fmt = nullptr;
      if (f.type == u'N') {
        fmt = workbook_add_format(book.get());
        format_set_num_format(fmt, numberFormat(f.decimals).constData());
      }
      numberFormats << fmt;
    }
    for (qsizetype c = 0; c < table.fields.size(); ++c) {
      const db::FieldDef& f = table.fields[c];
      const auto col = lxw_col_t(c);
      worksheet_write_string(sheet, 0, col, f.name.toUtf8().constData(), bold);
      // The column width is the field width, or 10 for dates, widened to the name's length, plus
      // 2. For example, an N field of length 8 named "BETRAG" gets a width of 10.
      const int width = f.type == u'D' ? 10 : f.length;
      worksheet_set_column(sheet, col, col, qMax(width, int(f.name.size())) + 2, nullptr);
    }
    // Freezes the first row, so the header stays visible while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 holds the header, so data starts at row 1 and advances once per record.
    lxw_row_t r = 1;
    for (const QList<Value>& row : table.rows) {
      // A row longer than the field list has its extra values ignored.
      for (qsizetype c = 0; c < row.size() && c < table.fields.size(); ++c) {
        const Value& v = row[c];
        const auto col = lxw_col_t(c);
        lxw_error e = LXW_NO_ERROR;
        switch (table.fields[c].type.unicode()) {
          case u'N':
            e = worksheet_write_number(sheet, r, col, v.toNumber(), numberFormats[c]);
            break;
          case u'D': {
            const Date d = v.toDate();
            // An empty date leaves the cell blank, and so does an empty text below, and neither
            // counts as an error.
            if (d.isEmpty()) break;
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            e = worksheet_write_datetime(sheet, r, col, &dt, dateFormat);
            break;
          }
          case u'L':
            e = worksheet_write_boolean(sheet, r, col, v.toLogic() ? 1 : 0, nullptr);
            break;
          default: {
            // A text cell holds the text as it stands: nothing in it is read as a formula.
            const QString text = table.fields[c].type == u'M' ? v.toString() : v.toString().trimmed();
            if (!text.isEmpty()) e = worksheet_write_string(sheet, r, col, text.toUtf8().constData(), nullptr);
          }
        }
        // The first failing cell ends the export, and the temp file is removed.
        if (e != LXW_NO_ERROR) return fail(xlsxErrorText(e, errno));
      }
      ++r;
    }
    // Closing writes the file. Errors the library holds back until then appear here.
    if (const lxw_error e = book.close(); e != LXW_NO_ERROR) return fail(xlsxErrorText(e, errno));
  }
  QFile written(temp);
  // A file that cannot be opened or is empty counts as a write failure even when the library
  // reported none.
  if (!written.open(QIODevice::ReadOnly) || written.size() == 0)
    return fail(QStringLiteral("Die Datei wurde nicht vollständig geschrieben."));
  written.close();
  // A folder in the target's place is reported instead of being replaced by the rename.
  if (QFileInfo(path).isDir()) return fail(QStringLiteral("An ihrer Stelle steht ein Ordner."));
  // rename(2) replaces an older file in one step.
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
    return fail(QStringLiteral("Die Datei lässt sich nicht umbenennen."));
  return true;
}

bool spreadsheetProgramAvailable() {
  // Reads the key's unnamed default value; a missing or blank value means no spreadsheet program
  // is available.
  const std::optional<desk::RegValue> v = desk::RegistryBackend::instance().value(
      desk::kHkeyLocalMachine, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"), QString());
  return v && !v->text.trimmed().isEmpty();
}

bool showExcelAllgemein(const ExportTable& table) {
  VZ_TRACE();
  // The file is written first, whether or not a program takes it: the user can always open it.
  const QString path = settingsDirectory() + QLatin1String(kExportSpreadsheet);
  QString why;
  if (!writeSpreadsheet(path, table, &why)) {
    utlMessageAlert(
        QStringLiteral("Die Tabellendatei konnte nicht geschrieben werden:\r\n") + path + QStringLiteral("\r\n") + why,
        QStringLiteral("Fehler"));
    return false;
  }
  // Returns true only when the program is present and the shell accepts the file. Otherwise the
  // box names both files, which are already written.
  if (spreadsheetProgramAvailable() && desk::shellOpen(path)) return true;
  utlMessageInfo(QStringLiteral("Auf diesem Rechner ist kein Tabellenkalkulationsprogramm eingerichtet, das die "
                                "Liste öffnet.\r\n\r\nDie Liste liegt unter\r\n%1\r\nund als dBASE-Tabelle unter\r\n%2")
                     .arg(QDir::toNativeSeparators(path),
                          QDir::toNativeSeparators(resolvePath(settingsDirectory() + QLatin1String(kExportTable)))),
                 QStringLiteral("Excel-Export"));
  return false;
}

void exportList(QWidget* window, grid::DataBrowser* grid) {
  VZ_TRACE();
  if (!grid) return;
  // A disabled window loses the keyboard focus and with it its place in front of the main
  // window's other windows: both are given back when the export ends.
  struct Restore {
    QPointer<QWidget> w;
    QPointer<QWidget> focus;
    ~Restore() {
      if (!w) return;
      w->setEnabled(true);
      for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p)) {
          if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
          break;
        }
      if (focus && w->isAncestorOf(focus)) focus->setFocus();
    }
  } restore{window, QApplication::focusWidget()};
  // Declared after restore, so the wait cursor ends before the window is enabled again.
  const WaitCursor wait;  // to the end, the message boxes and the hand-over included
  if (window) window->setEnabled(false);

  const ExportTable table = exportRows(*grid);
  // Incomplete rows stop the export before any file is written.
  if (!table.error.isEmpty()) {
    utlMessageAlert(QStringLiteral("Die Liste konnte nicht vollständig gelesen werden:\r\n") + table.error, kHinweis);
    return;
  }
  const QString path = settingsDirectory() + QLatin1String(kExportTable);
  QString why;
  // The table is written even when it has no rows, so an empty export still leaves a table with
  // only the field definitions.
  if (!writeExportTable(resolvePath(path), table, &why)) {
    utlMessageAlert(QStringLiteral("EXPORT-Datei konnte nicht angelegt werden!\r\n") +
                        QDir::toNativeSeparators(resolvePath(path)) + QStringLiteral("\r\n") + why,
                    kHinweis);
    return;
  }
  if (table.rows.isEmpty()) {
    utlMessageAlert(QStringLiteral("Es sind keine zu exportierenden Daten vorhanden."), kHinweis);
    return;
  }
  // Its result is not needed here, because showExcelAllgemein reports its own failures.
  showExcelAllgemein(table);
}

}  // namespace vz
