// The browse grid on a large table: vuzire-gridbench create DIR N   (a table of N bookings)
//                                   vuzire-gridbench open DIR       (open, scroll to the end)
// "open" prints the time until the grid shows its first rows, the time of Ctrl+End to the last
// record, the time per page while paging, and the peak memory of the process.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <cstdio>

#include "platform/base/clocale.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/formwindow.h"

using namespace vz;

namespace {
// Reads the process's status file on Linux and returns the number after the key, e.g. "VmHWM:
// 81234 kB" gives 81234; -1 if the file cannot be read or has no such line.
long memoryKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
  return -1;
}

// Writes N records into gridbench.dbf opened exclusively. For i=1 the fields are KONTO "1001 Konto
// 1" with the number right-aligned in 15 characters, EMPF "Lieferant 1", BETRAG 1/3 − 500
// (negative while i mod 5000 is below 1500), B_DATUM "02.02.2026". Every 13th record is deleted.
// Returns 1 at the first failed step.
int create(const QString& dir, int n) {
  const QString file = QDir(dir).filePath(QStringLiteral("gridbench.dbf"));
  const db::DbStructure fields{{"KONTO", u'C', 27}, {"EMPF", u'C', 16}, {"BETRAG", u'N', 10, 2}, {"B_DATUM", u'C', 10}};
  if (!db::DbServer::create(file, fields)) return 1;
  db::DbServer s(file, db::OpenOptions(db::ShareMode::Exclusive));
  if (!s.used()) return 1;
  QElapsedTimer t;
  t.start();
  for (int i = 1; i <= n; ++i) {
    const bool written =
        s.append() && s.fieldPut(1, QStringLiteral("%1 Konto %2").arg(1000 + i % 97, 15).arg(i % 13)) &&
        s.fieldPut(2, QStringLiteral("Lieferant %1").arg(i % 211)) && s.fieldPut(3, double(i % 5000) / 3.0 - 500.0) &&
        s.fieldPut(4, QStringLiteral("%1.%2.2026")
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                          .arg(1 + i % 12, 2, 10, QLatin1Char('0'))) &&
        (i % 13 != 0 || s.deleteRecord());
    if (!written) return 1;
  }
  s.close();
  std::printf("created %d records in %.1f s\n", n, t.elapsed() / 1000.0);
  return 0;
}

// Sends only the key press, synchronously, then processes events so the grid's reaction is done
// before the caller times or grabs.
void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, m);
  QCoreApplication::sendEvent(w, &press);
  QApplication::processEvents();
}

// The first timing covers opening the table, building the window and the first paint; grab()
// forces that paint. Grid id 100 in the template is the id the DataBrowser attaches to, and its
// color condition on BETRAG<0 is evaluated while painting.
int open(const QString& dir) {
  const long before = memoryKb("VmHWM:");
  QElapsedTimer t;
  t.start();
  db::DbServer server(QDir(dir).filePath(QStringLiteral("gridbench.dbf")));
  if (!server.used()) return 1;
  server.goTop();
  static const gui::DialogTemplate layout{
      "gridbench", {0, 0, 400, 250},
      "Gridbench", {"MS Shell Dlg", 8},
      0,           {{100, gui::dlg::Grid, "BGRID", "", {0, 0, 400, 250}, gui::dlg::Fill}}};
  gui::FormWindow window(nullptr, layout);
  auto* grid = new grid::DataBrowser(&window, 100);
  grid->use(&server);
  grid->addColorCondition(3, QStringLiteral("BETRAG<0"), Qt::white, QBrush(Qt::red));
  window.show();
  QApplication::processEvents();
  grid->grab();
  const double opened = t.elapsed();
  std::printf("records %u, rows found at open %d\n", server.recCount(), grid->serverModel()->rowCount());
  std::printf("open and first paint: %.0f ms\n", opened);
  grid->setFocus();
  t.restart();
  // The printed record and row show where Ctrl+End landed and how many rows the model holds at
  // that point.
  key(grid, Qt::Key_End, Qt::ControlModifier);
  grid->grab();
  std::printf("Ctrl+End to record %u (row %d of %d): %.0f ms\n", server.recNo(), grid->currentIndex().row() + 1,
              grid->serverModel()->rowCount(), double(t.elapsed()));
  t.restart();
  // 200 pages up from the end, then 200 down from the top, each followed by a grab so the time per
  // page includes the repaint; the total is divided by 200.
  for (int i = 0; i < 200; ++i) {
    key(grid, Qt::Key_PageUp);
    grid->grab();
  }
  std::printf("page up with repaint: %.2f ms a page\n", t.elapsed() / 200.0);
  t.restart();
  key(grid, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 200; ++i) {
    key(grid, Qt::Key_PageDown);
    grid->grab();
  }
  std::printf("page down from the top with repaint: %.2f ms a page\n", t.elapsed() / 200.0);
  // VmHWM is the process's high-water mark, so "before" is the peak up to that point, not the
  // memory in use then.
  std::printf("peak memory: %ld KiB (%ld KiB before the table was opened)\n", memoryKb("VmHWM:"), before);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vz::useCNumberFormat();
  const QStringList args = app.arguments();
  // N goes through toInt, so a non-numeric N gives 0 and an empty table.
  if (args.size() >= 4 && args[1] == QLatin1String("create")) return create(args[2], args[3].toInt());
  if (args.size() >= 3 && args[1] == QLatin1String("open")) return open(args[2]);
  std::fprintf(stderr, "usage: vuzire-gridbench create DIR N | open DIR\n");
  return 2;
}
