/*
 * Exercises a data browser grid and the form it sits in over a copied bookings table. It checks
 * that grid, form and server follow each other's record moves, that rows are fetched lazily, and
 * that edits from the form, the grid or a dialog reach the file only under a record lock. A lock
 * held by another server is simulated with a second server on the same file. A second server is
 * also used to read the file the way another workstation would. Further tests cover read-only
 * behaviour, double-clicks, colour conditions, outside changes, frozen columns and the OK/cancel
 * outcome of a data dialog.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/dbserver.h"
#include "platform/base/uiservice.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/datawindow.h"
#include "platform/gui/guitest.h"
#include "support/testsupport.h"

namespace vz::test {
namespace {

using gui::ControlEvent;

// A bookings window as the layouts build them: a grid over the table and a form of its fields.
class Buchungen : public gui::DataWindow {
  Q_OBJECT
 public:
  explicit Buchungen(db::DbServer* server) : DataWindow(nullptr, u"testBuchungen") {
    grid = new grid::DataBrowser(this, 100);
    grid->use(server,
              {QStringLiteral("KONTO"), QStringLiteral("EMPF"), QStringLiteral("BETRAG"), QStringLiteral("B_DATUM")});
    grid->setCellMode(true);
    grid->setRecordSelector(true);
    grid->setCaption(2, QStringLiteral("Empfänger"));
    use(server);
  }
  void cellDoubleClick(const ControlEvent& e) override { clicks << e.column; }
  grid::DataBrowser* grid;
  QList<int> clicks;
};

// The fixture works on a copy of the bookings table in a temporary directory, so no test changes
// the original. Messages that the code under test shows are collected in ui, and the tests read
// them from there.
struct BrowserFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = copyFixture("xbase/etat2.dbf", dir, "etat2.dbf");
    ASSERT_TRUE(server.open(path));
    server.goTop();
  }
  gui::SingleLineEdit* edit(Buchungen& w, const char16_t* name) { return w.control<gui::SingleLineEdit>(name); }
  // What another workstation reads from the file.
  Value readBack(std::uint32_t recno, const char* field) {
    db::DbServer other(path);
    other.goTo(recno);
    return other.fieldGet(QString::fromLatin1(field));
  }
  QTemporaryDir dir;
  QString path;
  db::DbServer server;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
};

TEST_F(BrowserFixture, TheGridOpensLazilyAndFollowsTheServer) {
  Buchungen w(&server);
  w.show();
  grid::ServerModel* m = w.grid->serverModel();
  // Only the first batch of rows is loaded at first. The grid reports that more can be fetched.
  EXPECT_EQ(m->rowCount(), grid::ServerModel::kFetch);  // not the whole table
  EXPECT_TRUE(m->canFetchMore({}));
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Empfänger"));
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("Müller"));
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("622,05"));
  EXPECT_EQ(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

  // The server moves: grid and form follow.
  server.skip(12);  // over the deleted record 13
  EXPECT_EQ(server.recNo(), 14u);
  EXPECT_EQ(w.grid->currentIndex().row(), 12);
  EXPECT_EQ(m->headerData(12, Qt::Vertical).toString(), QStringLiteral("▶"));
  EXPECT_EQ(edit(w, u"EMPF")->text(), QStringLiteral("Strasse"));
  EXPECT_EQ(edit(w, u"BETRAG")->text(), QStringLiteral("    753,22"));

  // The grid moves: server and form follow.
  w.grid->setCurrentIndex(m->index(3, 0));
  EXPECT_EQ(server.recNo(), 4u);
  EXPECT_EQ(edit(w, u"EMPF")->text(), QStringLiteral("Oberle"));

  // To the end: the rows are found up to the last record.
  server.goBottom();
  // Going to the bottom makes the grid find every row up to the last record, so nothing is left to
  // fetch.
  EXPECT_EQ(w.grid->currentIndex().row(), 1846);
  EXPECT_FALSE(m->canFetchMore({}));
}

TEST_F(BrowserFixture, AFormEditIsWrittenUnderTheLockWhenTheUserLeavesTheField) {
  Buchungen w(&server);
  w.show();
  w.activateWindow();
  QApplication::processEvents();
  server.goTo(4);
  auto* empf = edit(w, u"EMPF");
  empf->setFocus();
  empf->selectAll();
  QTest::keyClicks(empf, QStringLiteral("Neuer Name"));
  // Typed text stays in the form until focus leaves the field. Only then is it written, under a
  // lock that is released at once.
  EXPECT_EQ(readBack(4, "EMPF"), Value("Oberle          "));  // not yet
  edit(w, u"BETRAG")->setFocus();
  EXPECT_EQ(readBack(4, "EMPF"), Value("Neuer Name      "));
  EXPECT_EQ(w.grid->serverModel()->data(w.grid->serverModel()->index(3, 1)).toString(), QStringLiteral("Neuer Name"));
  EXPECT_TRUE(server.lockList().isEmpty());  // the lock of the write is gone again

  // Another workstation holds the record: the change stays in the field and the user is told.
  db::DbServer other(path);
  other.goTo(4);
  ASSERT_TRUE(other.rLock());
  auto* betrag = edit(w, u"BETRAG");
  betrag->selectAll();
  QTest::keyClicks(betrag, QStringLiteral("12,50"));
  empf->setFocus();
  // Because the record is locked elsewhere, leaving the field shows exactly one message, keeps the
  // old amount on disk and leaves the binding modified. gather then writes the amount once the
  // lock is free.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Eintrag im Moment nicht möglich!"));
  EXPECT_EQ(readBack(4, "BETRAG"), Value(69.27));
  EXPECT_TRUE(w.binding().isModified());
  other.unlock();
  EXPECT_TRUE(w.gather());
  EXPECT_EQ(readBack(4, "BETRAG"), Value(12.5));
  w.close();
}

TEST_F(BrowserFixture, ChangesToTheRecordShownGoBackBeforeTheGridMovesOn) {
  Buchungen w(&server);
  w.show();
  server.goTo(5);
  auto* empf = edit(w, u"EMPF");
  empf->setText(QStringLiteral("Vorher"));
  // setText does not emit textEdited, so the signal is sent by hand to mark the field as changed,
  // as typing would.
  emit empf->textEdited(empf->text());  // as typed
  // Moving the grid first writes record 5 back and only then moves the server and the form to
  // record 1.
  w.grid->setCurrentIndex(w.grid->serverModel()->index(0, 0));
  EXPECT_EQ(server.recNo(), 1u);
  EXPECT_EQ(readBack(5, "EMPF"), Value("Vorher          "));
  EXPECT_EQ(empf->text(), QStringLiteral("Müller"));
}

TEST_F(BrowserFixture, GridCellsAreWrittenUnderTheLock) {
  Buchungen w(&server);
  // The grid starts read-only and must be made writable before any of its cells accept an entry.
  w.grid->setReadOnly(false);
  grid::ServerModel* m = w.grid->serverModel();
  const QModelIndex cell = m->index(1, 1);
  EXPECT_TRUE(m->flags(cell) & Qt::ItemIsEditable);
  EXPECT_TRUE(m->setData(cell, QStringLiteral("Zimmermann")));
  EXPECT_EQ(readBack(2, "EMPF"), Value("Zimmermann      "));
  EXPECT_TRUE(m->setData(m->index(1, 2), QStringLiteral("1.234,5")));
  EXPECT_EQ(readBack(2, "BETRAG"), Value(1234.5));

  db::DbServer other(path);
  other.goTo(2);
  ASSERT_TRUE(other.rLock());
  // With record 2 held elsewhere, the write is refused, the file keeps the earlier name and one
  // notice is shown.
  EXPECT_FALSE(m->setData(cell, QStringLiteral("Gesperrt")));
  EXPECT_EQ(readBack(2, "EMPF"), Value("Zimmermann      "));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Hinweis"));

  w.grid->setReadOnly(true);
  EXPECT_FALSE(m->flags(cell) & Qt::ItemIsEditable);
}

// A grid shows until its window allows writing: keys in its cells, also in a view of frozen
// columns, write nothing; a typed letter finds the next row whose cell begins with it.
TEST_F(BrowserFixture, AGridIsReadOnlyUntilItsWindowAllowsWriting) {
  const auto bytes = [this] {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  const QByteArray before = bytes();
  Buchungen w(&server);
  // Freezing one column adds a second table view over the grid, and the loop below types into it
  // as well.
  w.grid->setFrozenColumns(1);
  w.show();
  w.activateWindow();
  QApplication::processEvents();
  grid::ServerModel* m = w.grid->serverModel();
  EXPECT_TRUE(w.grid->isReadOnly());
  EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m->setData(m->index(1, 1), QStringLiteral("Zimmermann")));

  const auto click = [](QAbstractItemView* v, const QModelIndex& cell) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(cell).center());
    QApplication::processEvents();
  };
  // Keyboard search in the payee column (the first typed key, so no earlier one adds to it): from
  // "Müller" to "Oberle", which the server follows.
  w.grid->setFocus();
  // Clicking row 0 of the payee column makes "O" the first search key. The search jumps from
  // "Müller" to "Oberle" on row 3, which is record 4.
  click(w.grid, m->index(0, 1));
  QTest::keyClick(w.grid, Qt::Key_O);
  EXPECT_EQ(w.grid->currentIndex().row(), 3);
  EXPECT_EQ(server.recNo(), 4u);

  QList<QAbstractItemView*> views{w.grid};
  for (auto* v : w.grid->findChildren<QTableView*>()) views << v;
  ASSERT_EQ(views.size(), 2);  // the grid and its frozen columns
  for (QAbstractItemView* v : views)
    for (int column : {0, 1, 2, 3}) {
      SCOPED_TRACE(column);
      // The frozen view shows only column 0, so for that view the other columns are skipped.
      if (v != w.grid && column > 0) break;
      click(v, m->index(1, column));
      for (Qt::Key key :
           {Qt::Key_7, Qt::Key_X, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2, Qt::Key_Space})
        QTest::keyClick(v, key);
      QTest::keyClicks(v, QStringLiteral("Wert 77"));
      EXPECT_TRUE(v->viewport()->findChildren<QLineEdit*>().isEmpty());  // no editor came up
      click(v, m->index(2, column));
    }
  // Record 2 still holds its original name, and the unchanged file bytes show that none of the
  // keys wrote anything.
  EXPECT_EQ(readBack(2, "EMPF"), Value("Zimmer          "));
  EXPECT_EQ(bytes(), before);
}

TEST_F(BrowserFixture, ADoubleClickTellsTheWindowTheColumn) {
  Buchungen w(&server);
  w.show();
  QApplication::processEvents();
  // Row 2 and model column 2 should arrive at the window as column 3, because window columns count
  // from 1. Row 2 is record 3.
  const QRect cell = w.grid->visualRect(w.grid->serverModel()->index(2, 2));
  QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(w.clicks, QList<int>({3}));
  EXPECT_EQ(w.grid->currentColumn(), 3);
  EXPECT_EQ(server.recNo(), 3u);
}

TEST_F(BrowserFixture, ColourConditionsColourTheRightRows) {
  Buchungen w(&server);
  const QBrush red(QColor(255, 0, 0)), green(QColor(0, 255, 0));
  const QList<QBrush> alternate{QBrush(QColor(197, 240, 255)), QBrush(Qt::white)};
  // Column 3 is the amount column in the window's 1-based numbering.
  ASSERT_TRUE(w.grid->addColorCondition(3, QStringLiteral("Betrag<0"), Qt::white, red));
  ASSERT_TRUE(w.grid->addColorCondition(3, QStringLiteral("Betrag>1000"), Qt::black, green));
  // A condition whose expression cannot be parsed is refused.
  EXPECT_FALSE(w.grid->addColorCondition(3, QStringLiteral("Betrag <"), Qt::black, green));
  w.grid->setAlternatingBackgrounds(alternate);
  grid::ServerModel* m = w.grid->serverModel();
  int negative = 0;
  // For each row, the amount is read from the server so the expected brush can be worked out. A
  // negative amount gets red with white text, an amount over 1000 gets green, and any other amount
  // gets the alternating background by row parity.
  for (int r = 0; r < 300; ++r) {
    const double betrag = server.evaluateAt(db::Expression::parse("BETRAG"), m->recnoAt(r)).toNumber();
    const QBrush b = m->data(m->index(r, 2), Qt::BackgroundRole).value<QBrush>();
    const QBrush other = m->data(m->index(r, 1), Qt::BackgroundRole).value<QBrush>();
    if (betrag < 0) {
      ++negative;
      EXPECT_EQ(b, red) << r;
      EXPECT_EQ(m->data(m->index(r, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    } else if (betrag > 1000) {
      EXPECT_EQ(b, green) << r;
    } else {
      EXPECT_EQ(b, alternate[r % 2]) << r;
    }
    EXPECT_EQ(other, alternate[r % 2]) << r;  // the condition is the amount column's only
  }
  // This guarantees that the red branch was actually exercised by at least one row.
  EXPECT_GT(negative, 0);
}

TEST_F(BrowserFixture, TheGridShowsChangesMadeElsewhereAtOnce) {
  Buchungen w(&server);
  grid::ServerModel* m = w.grid->serverModel();
  // Another window of the program writes through the same server.
  server.goTo(1);
  // A write through the shared server appears in the grid without any refresh.
  EXPECT_TRUE(server.fieldPut(QStringLiteral("EMPF"), QStringLiteral("Anders")));
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("Anders"));
  // An appended record is a new row once the rows are complete.
  w.grid->serverModel()->rows().discoverAll();
  w.grid->serverModel()->refresh();
  while (m->canFetchMore({})) m->fetchMore({});
  const int rows = m->rowCount();
  ASSERT_TRUE(server.append());
  EXPECT_TRUE(server.fieldPut(QStringLiteral("EMPF"), QStringLiteral("Neu")));
  // The unlock releases the lock that the append left on the new record.
  server.unlock();
  EXPECT_EQ(m->rowCount(), rows + 1);
  EXPECT_EQ(m->data(m->index(rows, 1)).toString(), QStringLiteral("Neu"));
  EXPECT_EQ(w.grid->currentIndex().row(), rows);
  // A filter lays the rows out anew.
  server.setFilter(QStringLiteral("BETRAG<0"));
  while (m->canFetchMore({})) m->fetchMore({});
  // After the filter, every remaining row must show a negative amount.
  for (int r = 0; r < m->rowCount(); ++r) ASSERT_TRUE(m->data(m->index(r, 2)).toString().startsWith(u'-')) << r;
  // A deleted record leaves.
  server.goTop();
  const std::uint32_t first = server.recNo();
  EXPECT_TRUE(server.deleteRecord());
  // The deleted first record must no longer be the record at row 0.
  EXPECT_NE(m->recnoAt(0), first);
}

TEST_F(BrowserFixture, FrozenColumnsAndCaptionsAreSetUp) {
  Buchungen w(&server);
  // Column 1 (1-based) is frozen and given a width of 212. The frozen view shows only model column
  // 0, at that width, and the grid's own column 0 gets the same width.
  w.grid->setFrozenColumns(1);
  w.grid->setCaptionHeight(30);
  w.grid->setWidth(1, 212);
  w.show();
  QApplication::processEvents();
  auto* frozen = w.grid->findChild<QTableView*>();
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->isColumnHidden(0));
  EXPECT_TRUE(frozen->isColumnHidden(1));
  EXPECT_EQ(frozen->width(), 212);
  EXPECT_EQ(w.grid->horizontalHeader()->height(), 30);
  EXPECT_EQ(w.grid->columnWidth(0), 212);
  w.grid->setFrozenColumns(0);
  // Setting zero frozen columns removes the extra view.
  EXPECT_EQ(w.grid->findChild<QTableView*>(), nullptr);
}

class BuchungEdit : public gui::DataDialog {
  Q_OBJECT
 public:
  // The dialog binds its controls to the server's current record, as the data window does.
  explicit BuchungEdit(db::DbServer* server) : DataDialog(nullptr, u"testBuchungEdit") { use(server); }
  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
};

TEST_F(BrowserFixture, ADataDialogWritesOnlyWithOk) {
  server.goTo(6);
  for (const int result : {2, 1}) {
    BuchungEdit d(&server);
    EXPECT_EQ(d.control(u"EMPF")->text(), QStringLiteral("Öko-Laden"));
    EXPECT_EQ(runModal(d,
                       [&] {
                         auto* e = d.control<gui::SingleLineEdit>(u"EMPF");
                         e->setFocus();
                         e->selectAll();
                         QTest::keyClicks(e, QStringLiteral("Bio-Laden"));
                         d.endDialog(result);
                       }),
              result);
    EXPECT_EQ(readBack(6, "EMPF"), Value(result == 1 ? "Bio-Laden       " : "Öko-Laden       "));
  }
}

}  // namespace
}  // namespace vz::test

#include "databrowser_test.moc"
