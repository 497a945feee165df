/*
 * Checks that a table check and a reorganisation show the expected maintenance windows in the
 * expected order, and that the list of adjusted tables sorts its lines and sizes itself to fit
 * them. A ShownWindows filter on the application records each window as it is shown. The dialog
 * runner answers modal dialogs in place of a user. anyBoxVisible then checks that no dialog window
 * is left open.
 */
#include <gtest/gtest.h>

#include <QStyle>

#include <QFontMetrics>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include "app/maintenanceboxes.h"
#include "platform/gui/dialogwindow.h"
#include "core/globalstore.h"
#include "controls/dlgrestore2.h"
#include "data/filecheck.h"
#include "data/reorganisation.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

using namespace vz;

namespace {

// Notes every window that shows: "class caption (owner)".
class ShownWindows : public QObject {
 public:
  // The filter stays on the whole application only as long as this object lives, so windows shown
  // by later tests are not recorded.
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  QStringList shown;
  QWidget* mainWindow = nullptr;

 protected:
  // Only Show events of top-level widgets count. Returning false always lets the event reach the
  // widget unchanged.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow()) return false;
    // " (main)" is added only when the direct parent is exactly mainWindow; a null mainWindow
    // never matches a parentless window.
    shown << QStringLiteral("%1 %2%3").arg(
        QString::fromLatin1(o->metaObject()->className()), w->windowTitle(),
        w->parentWidget() && w->parentWidget() == mainWindow ? QStringLiteral(" (main)") : QString());
    return false;
  }
};

// Looks only at visible top-level DialogWindows; except lets the list leave itself out while it is
// open.
bool anyBoxVisible(const QWidget* except = nullptr) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != except && w->isVisible() && qobject_cast<gui::DialogWindow*>(w)) return true;
  return false;
}

}  // namespace

// A check that rebuilds a table of 150 records and creates a missing one, then a reorganisation:
// the busy box, the progress-bar box, the list over the main window, the progress dialog.
TEST(MaintenanceBoxes, CheckAndReorganisationShowTheRealBoxes) {
  QTemporaryDir dir;
  // The data path ends in a slash, so names are appended to it directly.
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), dir.path() + QLatin1Char('/'));
  for (const CheckedTable& t : checkedTables()) {
    // Tables starting with "Jahr" are never created, so the check must report one as missing.
    if (t.name.startsWith(QStringLiteral("Jahr"))) continue;
    db::DbStructure fields = fieldDesc2Struct(t.info->fieldDesc());
    // A LIEFERER length of 21 gives Etat3 a structure the check adjusts, keeping the original
    // copy.
    if (t.name == QStringLiteral("Etat3.dbf"))
      for (db::FieldDef& f : fields)
        if (f.name == QStringLiteral("LIEFERER")) f.length = 21;
    ASSERT_TRUE(db::DbServer::create(dir.filePath(t.name), fields));
  }
  {
    // The scope closes the table before the check opens it.
    db::DbServer suppliers(dir.filePath(QStringLiteral("Etat3.dbf")));
    for (int i = 0; i < 150; ++i) {
      ASSERT_TRUE(suppliers.append());
      ASSERT_TRUE(suppliers.fieldPut(u"LIEFERER", QStringLiteral("Lieferant %1").arg(i)));
    }
  }
  ScriptedUiService ui;
  UiServiceGuard uiGuard(&ui);
  QMainWindow main;
  ShownWindows windows;
  windows.mainWindow = &main;
  MaintenanceBoxes boxes([&main]() -> QWidget* { return &main; });
  MaintenanceUiGuard boxesGuard(&boxes);

  QStringList listed;
  bool boxesGoneBeforeList = false;
  {
    // Only the list is acted on: it records its lines, whether every other box had already closed,
    // and then presses Ok.
    const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
      return test::runModal(d, [&] {
        auto* list = dynamic_cast<DlgRestore2*>(&d);
        if (!list) return;
        listed = list->lines();
        boxesGoneBeforeList = !anyBoxVisible(&d);
        list->pshOk();
      });
    });
    ASSERT_TRUE(fileCheck());
  }
  EXPECT_EQ(windows.shown, QStringList({"vz::DlgAnzeige Datenbanken prüfen", "vz::CallProgresWin Datenbank überprüfen",
                                        "vz::DlgRestore2 Angepasste Datenbanken: (main)"}));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_TRUE(listed[0].startsWith("ETAT3: Struktur angepasst, Original in Originale/")) << listed[0].toStdString();
  EXPECT_EQ(listed[1], "JAHR: fehlte, leer neu angelegt");
  EXPECT_TRUE(boxesGoneBeforeList);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(anyBoxVisible());

  // Clearing the record leaves only the windows of the reorganisation to compare.
  windows.shown.clear();
  ASSERT_TRUE(reorganisation(1));
  EXPECT_EQ(windows.shown,
            QStringList({"vz::DlgProgress Datenreorganisation (main)", "vz::DlgAnzeige Datenbanken prüfen"}));
  EXPECT_FALSE(anyBoxVisible());
  axitGlobal();
}

// The list shows its lines sorted as the list control sorts (without regard to case) and ends
// with 1 on "&Ok".
TEST(MaintenanceBoxes, ListOfAdjustedTables) {
  // The case-insensitive sort puts "INV_ART" before "INVENTAR" because '_' (0x5F) sorts below 'e'
  // (0x65), though above 'E' (0x45).
  DlgRestore2 list(nullptr, {"INVENTAR: Struktur angepasst", "ETAT1: Struktur angepasst", "INV_ART: fehlte"});
  EXPECT_EQ(list.caption(), QStringLiteral("Angepasste Datenbanken:"));
  EXPECT_EQ(list.lines(),
            QStringList({"ETAT1: Struktur angepasst", "INV_ART: fehlte", "INVENTAR: Struktur angepasst"}));
  EXPECT_EQ(test::runModal(list, [&] { list.pshOk(); }), 1);

  // A long line (the folder of a kept copy) and the caption fit without touching the edge.
  const QString longLine = "ETAT3: Struktur angepasst, Original in Originale/2026-12-14_17-45-00/";
  DlgRestore2 wide(nullptr, {longLine, "JAHR: fehlte, leer neu angelegt"});
  auto* box = wide.control<gui::ListBox>(u"LISTBOX1");
  const int needed = QFontMetrics(box->font()).horizontalAdvance(longLine);
  const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
  // The room inside the frame and scroll bar must exceed the longest text by at least 4 pixels.
  EXPECT_GE(box->width() - 2 * box->frameWidth() - scrollBar, needed + 4);
  EXPECT_LE(box->geometry().right(), wide.width());
  EXPECT_GT(wide.width(), QFontMetrics(wide.font()).horizontalAdvance(wide.caption()));
  auto* ok = wide.control<gui::PushButton>(u"PSHOK");
  // Ok must be centred within 2 pixels of the middle of the dialog.
  EXPECT_NEAR(ok->geometry().center().x(), wide.width() / 2, 2);
}
