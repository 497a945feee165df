#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "app/commands.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgeditkonto.h"
#include "budget/dlgkontowahl.h"
#include "budget/dlgstandard.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "core/inifile.h"
#include "core/shelltest.h"
#include "inventory/inventarfach.h"
#include "inventory/inventarraum.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/guitest.h"
#include "printouts/dlgausdruckwahl.h"
#include "shell/winshell.h"
#include "support/schoolwindows.h"
#include "support/testsupport.h"

namespace vz {
namespace {

// The table files of a data directory with a digest of their bytes.
QMap<QString, QByteArray> tableDigests(const QString& dir) {
  QMap<QString, QByteArray> out;
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("dbf") && suffix != QLatin1String("cdx") && suffix != QLatin1String("fpt")) continue;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    out.insert(QDir(dir).relativeFilePath(path), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
  }
  return out;
}

QStringList changedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
  QStringList out;
  for (auto it = after.begin(); it != after.end(); ++it)
    if (before.value(it.key()) != it.value()) out << it.key();
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key())) out << it.key();
  return out;
}

void settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// Where a key the user types lands: an editor the view opened, else the view.
QWidget* keyTarget(QAbstractItemView* view) {
  QWidget* focus = QApplication::focusWidget();
  return focus && view->isAncestorOf(focus) ? focus : view;
}

// Typed key by key, each into whatever has the focus then.
void typeText(QAbstractItemView* view, const QString& text) {
  for (QChar ch : text) {
    QTest::keyClicks(keyTarget(view), QString(ch));
    settle();
  }
}

void clickCell(QAbstractItemView* view, const QModelIndex& cell) {
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  settle();
}

// What a user's stray keys do in a list: in cells of the first rows and every column a digit, a
// letter, Enter, Delete, Backspace, F2 and a typed word, then a click on another row that would
// commit an editor. Counts the cells typed into.
int typeIntoCells(QWidget* window, QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  const int rows = qMin(model->rowCount(), 3);
  int typed = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      if (!window->isVisible()) window->show();  // a dialog that Enter ended
      if (auto* table = qobject_cast<QTableView*>(view); table && table->isColumnHidden(c)) continue;
      clickCell(view, model->index(r, c));
      for (Qt::Key key : {Qt::Key_9, Qt::Key_A, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2}) {
        QTest::keyClick(keyTarget(view), key);
        settle();
      }
      typeText(view, QStringLiteral("Wert 77"));
      clickCell(view, model->index((r + 1) % model->rowCount(), c));
      ++typed;
    }
  return typed;
}

template <class T>
T* mdiChild(const WinShell& shell) {
  for (QMdiSubWindow* s : shell.mdiArea()->subWindowList())
    if (auto* w = dynamic_cast<T*>(s->widget())) return w;
  return nullptr;
}

bool goKonto(db::DbServer& s, const QString& begin) {
  for (s.goTop(); !s.eof(); s.skip())
    if (s.fieldGet(u"KONTO").toString().startsWith(begin)) return true;
  return false;
}

// The program on a copy of a school's data with its shell and commands, as after the log-on.
class ListKeys : public test::SchoolWindows {
 protected:
  void SetUp() override {
    SchoolWindows::SetUp();
    if (HasFatalFailure()) return;
    WinShell::setRechnungsjahrSource([] { return QStringLiteral("2025"); });
    registerCommands(gui::commands());
    m_shell = std::make_unique<WinShell>();
    m_shell->installMenu();
    m_shell->putMenu();
    m_shell->resize(1280, 900);
    m_shell->show();
    settle();
  }
  void TearDown() override {
    m_shell.reset();
    WinShell::setRechnungsjahrSource({});
  }

  QWidget* run(const char* command) {
    EXPECT_TRUE(gui::commands().run(QString::fromLatin1(command), *m_shell));
    settle();
    QMdiSubWindow* active = m_shell->mdiArea()->activeSubWindow();
    return active ? active->widget() : nullptr;
  }
  // A dialog that its window would run modally, shown beside the shell.
  QWidget* show(QWidget* dialog) {
    if (auto* w = gui::Window::of(dialog)) w->ensurePostInit();
    dialog->show();
    dialog->activateWindow();
    settle();
    return dialog;
  }
  DtaBuchung* bookingsOf(const char* account) {
    auto* etat = dynamic_cast<DtaEtat*>(run("ETAT"));
    if (!etat || !goKonto(*etat->etatServer(), QString::fromLatin1(account))) return nullptr;
    etat->pshBuchen();
    settle();
    return mdiChild<DtaBuchung>(*m_shell);
  }

  std::unique_ptr<WinShell> m_shell;
};

// No key in a list writes: every list of the program, its cells typed into as a careless user
// would, leaves every table file as it was. Keys still move in the list.
TEST_F(ListKeys, NoKeyInAnyListChangesATable) {
  const QString account = QStringLiteral("konto='2300.5201       Biologie   '");
  const struct {
    const char* list;
    std::function<QWidget*()> open;
  } cases[] = {
      {"Etat", [&] { return run("ETAT"); }},
      {"Buchungen", [&] { return bookingsOf("2300.5201"); }},
      {"Journal", [&] { return run("JOURNAL"); }},
      {"Lieferanten", [&] { return run("LIEFERANTEN"); }},
      {"Inventar", [&] { return run("INVENTAR"); }},
      {"Ausdrucke", [&] { return run("AUSDRUCKE"); }},
      {"Fachdefinitionen", [&] { return show(new inventory::InventarFach(m_shell.get())); }},
      {"Raumdefinitionen", [&] { return show(new inventory::InventarRaum(m_shell.get())); }},
      {"Artdefinitionen", [&] { return show(new inventory::InventarArt(m_shell.get())); }},
      {"Standardbuchungen", [&] { return show(new DlgStandard(m_shell.get(), account)); }},
      {"Kontowahl", [&] { return show(new DlgKontoWahl(m_shell.get())); }},
      {"Konten bearbeiten", [&] { return show(new DlgEditKonto(m_shell.get())); }},
      {"Ausdruckwahl",
       [&] { return show(new DlgAusdruckWahl(m_shell.get(), QStringLiteral("Inventar"), m_store.dataDir())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    QPointer<QWidget> window = c.open();
    ASSERT_TRUE(window);
    const QList<grid::DataBrowser*> grids = window->findChildren<grid::DataBrowser*>();
    ASSERT_FALSE(grids.isEmpty());
    const auto before = tableDigests(m_store.dataDir());
    for (grid::DataBrowser* grid : grids) {
      ASSERT_GE(grid->serverModel()->rowCount(), 2);
      EXPECT_TRUE(grid->isReadOnly());
      // The grid and a view of frozen columns lying over it.
      for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (view == grid || (view->parent() == grid && !qobject_cast<QHeaderView*>(view))) {
          EXPECT_GT(typeIntoCells(window, view), 0);
          ASSERT_TRUE(window) << "the window went";
        }
      // Arrows still move the current record.
      grid->setFocus();
      clickCell(grid, grid->serverModel()->index(0, 0));
      const std::uint32_t first = grid->server()->recNo();
      QTest::keyClick(grid, Qt::Key_Down);
      settle();
      EXPECT_EQ(grid->currentIndex().row(), 1);
      EXPECT_NE(grid->server()->recNo(), first);
    }
    EXPECT_EQ(changedFiles(before, tableDigests(m_store.dataDir())), QStringList());
    // Closed as the user closes it (a window in the shell through its frame).
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
      frame->close();
    else
      delete window.data();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Any other list: every window that a template of the program builds, with its class, holds no
// cell that can be edited, save the free table access.
TEST_F(ListKeys, NoWindowButTheFreeTableAccessHasAnEditableCell) {
  int views = 0;
  for (const gui::DialogTemplate* t : gui::allTemplates()) {
    const QString name = QString::fromLatin1(t->name);
    SCOPED_TRACE(t->name);
    const gui::WindowFactory create = gui::commands().window(name);
    ASSERT_TRUE(create);
    QPointer<QWidget> w = create(m_shell.get());
    ASSERT_TRUE(w);
    if (gui::Window* window = gui::Window::of(w)) window->ensurePostInit();
    const bool writable = name.compare(QLatin1String("DTWFREEBROWSER_VO"), Qt::CaseInsensitive) == 0;
    for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
      // Headers, and the popups of combo boxes (choices, not table rows).
      if (qobject_cast<QHeaderView*>(view) || view->inherits("QComboBoxListView")) continue;
      ++views;
      if (auto* grid = qobject_cast<grid::DataBrowser*>(view)) {
        EXPECT_EQ(grid->isReadOnly(), !writable);
      }
      if (writable) continue;
      QAbstractItemModel* model = view->model();
      for (int r = 0; model && r < qMin(model->rowCount(), 3); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
          EXPECT_FALSE(model->flags(model->index(r, c)) & Qt::ItemIsEditable)
              << view->metaObject()->className() << " " << r << "," << c;
    }
    delete w.data();
    settle();
  }
  EXPECT_GT(views, 10);
}

// The free table access is the one list made for writing in its cells; the same keys reach the
// table there (so the check above sees a write before any window closes).
TEST_F(ListKeys, TheFreeTableAccessStillWritesItsCells) {
  m_ui.answerFiles({m_store.dataDir() + QStringLiteral("INV_ART.DBF")});
  QWidget* window = run("FREIERZUGRIFF");
  ASSERT_NE(window, nullptr);
  auto* grid = window->findChild<grid::DataBrowser*>();
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->isReadOnly());
  const auto before = tableDigests(m_store.dataDir());
  clickCell(grid, grid->serverModel()->index(0, 0));
  typeText(grid, QStringLiteral("Neue Art"));
  clickCell(grid, grid->serverModel()->index(1, 0));
  EXPECT_TRUE(changedFiles(before, tableDigests(m_store.dataDir())).contains(QStringLiteral("INV_ART.DBF")));
  db::DbServer art(m_store.dataDir() + QStringLiteral("INV_ART.DBF"));
  art.goTop();
  EXPECT_TRUE(art.fieldGet(1).toString().startsWith(QStringLiteral("Neue Art")));
}

// A double click on "Verfügungsbetrag" in the read-only list still opens the "Betrag" dialog,
// which writes the allotted and the remaining amount together.
TEST_F(ListKeys, ADoubleClickOnTheAllottedAmountOpensTheAmountDialog) {
  auto* etat = dynamic_cast<DtaEtat*>(run("ETAT"));
  ASSERT_NE(etat, nullptr);
  grid::DataBrowser* grid = etat->browser();
  ASSERT_TRUE(goKonto(*etat->etatServer(), QStringLiteral("2300.5204")));
  const double booked = etat->etatServer()->fieldGet(u"B_BETR").toNumber();
  const int row = grid->serverModel()->rowOf(etat->etatServer()->recNo());
  ASSERT_GE(row, 0);
  const QModelIndex cell = grid->serverModel()->index(row, 1);
  static_cast<QAbstractItemView*>(grid)->scrollTo(cell);
  int shown = 0;
  {
    const gui::DialogRunnerGuard runner([&shown](gui::DialogWindow& d) {
      auto* betrag = dynamic_cast<DlgBetrag*>(&d);
      EXPECT_NE(betrag, nullptr);
      if (!betrag) return 2;
      ++shown;
      return test::runModal(d, [betrag] {
        auto* edit = dynamic_cast<QLineEdit*>(betrag->control(u"SLEBETRAG")->asWidget());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        edit->insert(QStringLiteral("9000,5"));
        betrag->pshOk();
      });
    });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    settle();
  }
  EXPECT_EQ(shown, 1);
  db::DbServer accounts(m_store.dataDir() + QStringLiteral("ETAT1.DBF"));
  ASSERT_TRUE(goKonto(accounts, QStringLiteral("2300.5204")));
  EXPECT_DOUBLE_EQ(accounts.fieldGet(u"V_BETR").toNumber(), 9000.5);
  EXPECT_NEAR(accounts.fieldGet(u"R_BETR").toNumber(), 9000.5 - booked, 0.001);
}

}  // namespace
}  // namespace vz
