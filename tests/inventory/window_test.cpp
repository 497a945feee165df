#include "invtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "inventory/dlgfachwahl.h"
#include "inventory/dtainventar.h"
#include "inventory/mendata2.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"
#include "platform/base/uiservice.h"
#include "platform/desk/registry.h"
#include "platform/desk/shellopen.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/tabcontrol.h"
#include "printouts/spreadsheetexport.h"
#include "support/errorbox.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

// Answers the subject picker with a subject (pressing "&OK"), or cancels it.
gui::DialogRunner pickSubject(const QString& fach) {
  return [fach](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgFachWahl&>(dialog);
    return runModal(d, [&d, fach] {
      if (fach.isEmpty()) return d.pshCancel();
      auto* list = d.control<gui::ListBox>(u"LSTFACH");
      list->selectItem(list->findItem(fach));
      d.pshOk();
    });
  };
}

class InventoryWindow : public SchoolData {
 protected:
  void SetUp() override {
    SchoolData::SetUp();
    window = std::make_unique<DtaInventar>(nullptr);
    window->show();
  }
  void TearDown() override {
    if (window && window->bearbeitung()) window->escape2();
    window.reset();
  }
  bool enabled(const char* name) { return window->control(QString::fromLatin1(name))->asWidget()->isEnabled(); }
  gui::Control* formField(const char* name) { return window->formular()->control(QString::fromLatin1(name)); }
  void setField(const char* name, const QString& text) {
    auto* edit = dynamic_cast<QLineEdit*>(formField(name)->asWidget());
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
    emit edit->textEdited(text);  // as typed
  }
  QStringList texts() const {
    QStringList t;
    for (const MessageRequest& m : ui.messages()) t << m.text;
    return t;
  }
  void toForm() { window->tabs()->selectTab(u"TABCONTROL1_FORMULAR"); }

  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  std::unique_ptr<DtaInventar> window;
};

TEST_F(InventoryWindow, OpensOnTheListAndSwitchesPagesByState) {
  ASSERT_NE(window->inventar(), nullptr);
  EXPECT_EQ(window->tabs()->currentIndex(), 0);
  EXPECT_TRUE(window->tabs()->isTabHighlighted(0));
  EXPECT_FALSE(enabled("PSHEDIT"));
  EXPECT_FALSE(enabled("PSHNEU"));
  EXPECT_FALSE(formField("PSHESCAPE")->asWidget()->isVisible());
  for (const char* name : {"PSHEXCEL", "PSHKILL", "PSHCLOSE", "PSHSORTIER", "PSHFILTER", "PSHHILFE", "PSHDRUCKEN",
                           "PSHDEFINITION", "PSHSUCHEN"})
    EXPECT_TRUE(enabled(name)) << name;
  grid::DataBrowser* grid = window->allgBrowser();
  ASSERT_EQ(grid->columnCount(), 13);
  EXPECT_EQ(grid->column(1).caption, QStringLiteral("Fach"));
  EXPECT_EQ(grid->column(13).caption, QStringLiteral("Ausgeschieden"));
  EXPECT_EQ(window->inventar()->orderInfo(db::OrderInfoKind::Name).toString().toUpper(), QStringLiteral("INVENT1"));

  toForm();
  EXPECT_TRUE(enabled("PSHEDIT"));
  EXPECT_TRUE(enabled("PSHNEU"));
  EXPECT_TRUE(window->tabs()->isTabHighlighted(1));
  EXPECT_FALSE(window->tabs()->isTabHighlighted(0));
  EXPECT_FALSE(formField("TITEL")->asWidget()->isEnabled());
  window->tabs()->selectTab(u"TABCONTROL1_TABELLE");
  EXPECT_FALSE(enabled("PSHEDIT"));
  EXPECT_FALSE(enabled("PSHNEU"));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(InventoryWindow, AnEditHoldsTheFormAndTheRecord) {
  toForm();
  const std::uint32_t item = window->inventar()->recNo();
  window->pshEdit();
  ASSERT_TRUE(window->bearbeitung());
  EXPECT_EQ(window->caption(), QStringLiteral("Datensatz in Bearbeitung..."));
  EXPECT_EQ(window->control(u"PSHEDIT")->text(), QStringLiteral("S&peichern"));
  for (const char* name : {"PSHCLOSE", "PSHNEU", "PSHKILL", "PSHSORTIER", "PSHEXCEL"})
    EXPECT_FALSE(enabled(name)) << name;
  EXPECT_TRUE(formField("TITEL")->asWidget()->isEnabled());
  for (const gui::Menu::Registration& r : window->menu2()->items())
    EXPECT_FALSE(window->menu2()->isItemEnabled(r.id)) << r.id;

  // The list cannot be chosen, the window cannot close, the menu's moves do nothing.
  window->tabs()->selectTab(u"TABCONTROL1_TABELLE");
  EXPECT_EQ(window->tabs()->currentIndex(), 1);
  EXPECT_TRUE(enabled("PSHEDIT"));
  EXPECT_FALSE(window->queryClose());
  EXPECT_FALSE(window->goBottom());
  window->doubleClick(1);  // no filter while editing
  EXPECT_EQ(window->inventar()->recNo(), item);
  EXPECT_EQ(texts(), QStringList({"Im Bearbeitungsmodus ist die Tabelle nicht anwählbar!",
                                  "Bitte zuerst den Bearbeitungsmodus\r\nüber die Schaltfläche SPEICHERN beenden!"}));

  // A second window on the same item is refused; the first keeps its edit.
  ui.clear();
  DtaInventar second(nullptr);
  second.inventar()->goTo(item);
  second.tabs()->selectTab(u"TABCONTROL1_FORMULAR");
  second.pshEdit();
  EXPECT_FALSE(second.bearbeitung());
  EXPECT_EQ(texts(), QStringList({"Datensatz bereits in Bearbeitung!"}));

  // Saving: the item's number is not its subject's last one, so the question comes.
  ui.clear();
  ui.answer(MsgAnswer::No);
  window->pshEdit();
  EXPECT_FALSE(window->bearbeitung());
  EXPECT_EQ(window->caption(), QStringLiteral("Inventar"));
  for (const gui::Menu::Registration& r : window->menu2()->items())
    EXPECT_EQ(window->menu2()->isItemEnabled(r.id), r.id != 21469) << r.id;
  EXPECT_TRUE(enabled("PSHEXCEL"));
  EXPECT_TRUE(window->queryClose());
}

// A save whose write fails and whose error box is answered "&Ignorieren" keeps the edit: nothing
// is shown as saved, the file is as it was, and a later save goes through.
TEST_F(InventoryWindow, AFailedSaveAnsweredIgnoreKeepsTheEdit) {
  const ProgramErrorBox box;
  toForm();
  window->pshEdit();
  ASSERT_TRUE(window->bearbeitung());
  QFile file(data() + QStringLiteral("INVENTAR.DBF"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  ui.clear();
  ui.answer(MsgAnswer::No);      // not the subject's last number
  ui.answer(MsgAnswer::Ignore);  // the error box of the refused write
  {
    const WritesRefused full;
    window->pshEdit();
  }
  EXPECT_TRUE(window->bearbeitung());
  EXPECT_EQ(window->caption(), QStringLiteral("Datensatz in Bearbeitung..."));
  EXPECT_EQ(window->control(u"PSHEDIT")->text(), QStringLiteral("S&peichern"));
  const QStringList shown = texts();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(ui.messages()[1].buttons, MsgButtons::AbortRetryIgnore);
  EXPECT_EQ(shown[2], QStringLiteral("Speichern im Moment nicht möglich!"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();

  ui.clear();
  ui.answer(MsgAnswer::No);
  window->pshEdit();
  EXPECT_FALSE(window->bearbeitung());
  EXPECT_TRUE(ui.scriptExhausted());
}

// A new item that cannot be written leaves no record and no edit behind.
TEST_F(InventoryWindow, ANewItemThatCannotBeWrittenLeavesNothing) {
  const ProgramErrorBox box;
  const std::uint32_t before = open("INVENTAR.DBF")->recCount();
  ui.answer(MsgAnswer::Ignore);
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("PH   ")));
    const WritesRefused full;
    window->pshNeu();
  }
  EXPECT_FALSE(window->bearbeitung());
  EXPECT_EQ(texts().last(), QStringLiteral("Neuanlage im Moment nicht möglich!"));
  EXPECT_EQ(open("INVENTAR.DBF")->recCount(), before);
  EXPECT_TRUE(window->inventar()->lockList().isEmpty());
}

TEST_F(InventoryWindow, ANewItemIsSavedWithItsValueAndTheSubjectsLastNumber) {
  toForm();
  const std::uint32_t before = window->inventar()->recCount();
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("PH   ")));
    window->pshNeu();
  }
  ASSERT_TRUE(window->bearbeitung());
  EXPECT_EQ(window->inventar()->recCount(), before + 1);
  EXPECT_EQ(window->formular()->archNr(), QStringLiteral("00259"));
  EXPECT_TRUE(formField("PSHESCAPE")->asWidget()->isVisible());
  EXPECT_EQ(texts(), QStringList({"Es wird die zuletzt benutzte Archivierungs-Nummer angezeigt!"}));

  struct Attempt {
    const char* number;
    const char* price;
    const char* menge;
    const char* message;
  };
  const Attempt refused[] = {
      {"00001", "10", "1", "Archivnummer 00001 im Fach PH bereits vergeben!"},
      {" 260 ", "10", "1", "Die Länge der Archivnummer MUSS 5 Stellen betragen!"},
      {"00260", "12,5,0", "1", "Bitte einen gültigen Einzelpreis eingeben (höchstens 99.999,99)!"},
      {"00260", "99.999,99", "999", "Der Wert (Menge × Einzelpreis) ist zu groß:\r\nhöchstens 999.999,99 Euro!"},
  };
  for (const Attempt& a : refused) {
    ui.clear();
    setField("ARCH_NR", QString::fromLatin1(a.number));
    setField("PREIS_EU", QString::fromUtf8(a.price));
    setField("MENGE", QString::fromLatin1(a.menge));
    window->pshEdit();
    EXPECT_TRUE(window->bearbeitung()) << a.number;
    EXPECT_EQ(texts(), QStringList({QString::fromUtf8(a.message)})) << a.number;
  }

  ui.clear();
  setField("ARCH_NR", QStringLiteral("00260"));
  setField("TITEL", QStringLiteral("Fadenstrahlrohr"));
  setField("MENGE", QStringLiteral("3"));
  setField("PREIS_EU", QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(window->inventar()->fieldGet(QStringLiteral("PREIS")).toNumber(), 19.56);  // DM while typing
  setField("PREIS_EU", QStringLiteral("1.234,50"));
  ui.answer(MsgAnswer::Yes);  // the new last number
  window->pshEdit();
  ASSERT_FALSE(window->bearbeitung());
  EXPECT_EQ(texts(),
            QStringList({"Soll die Nummer 00260 für das Fach PH   \r\nals letzte Nummer eingetragen werden?"}));

  auto inv = open("INVENTAR.DBF");
  inv->goTo(inv->recCount());
  EXPECT_EQ(field(*inv, "FACH"), QStringLiteral("PH   "));
  EXPECT_EQ(field(*inv, "ARCH_NR").trimmed(), QStringLiteral("00260"));
  EXPECT_EQ(field(*inv, "TITEL").trimmed(), QStringLiteral("Fadenstrahlrohr"));
  EXPECT_DOUBLE_EQ(inv->fieldGet(QStringLiteral("PREIS_EU")).toNumber(), 1234.50);
  EXPECT_DOUBLE_EQ(inv->fieldGet(QStringLiteral("MENGE")).toNumber(), 3);
  EXPECT_DOUBLE_EQ(inv->fieldGet(QStringLiteral("WERT_EU")).toNumber(), 3703.50);
  EXPECT_DOUBLE_EQ(inv->fieldGet(QStringLiteral("PREIS")).toNumber(), 2414.47);  // 1234.50 × 1.95583
  EXPECT_EQ(field(*inv, "RAUS"), QStringLiteral("  .  .    "));                  // in stock
  EXPECT_EQ(getLast("PH   ").trimmed(), QStringLiteral("00260"));
  EXPECT_TRUE(inv->lockList().isEmpty());
}

TEST_F(InventoryWindow, NewItemCancelAndTheMissingNumberLength) {
  toForm();
  const std::uint32_t before = window->inventar()->recCount();
  {
    const gui::DialogRunnerGuard runner(pickSubject(QString()));
    window->pshNeu();  // the picker cancelled
  }
  EXPECT_EQ(window->inventar()->recCount(), before);
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("CH   ")));
    window->pshNeu();
  }
  ASSERT_TRUE(window->bearbeitung());
  formField("PSHESCAPE")->asWidget()->findChild<QPushButton*>();
  qobject_cast<QPushButton*>(formField("PSHESCAPE")->asWidget())->click();
  EXPECT_FALSE(window->bearbeitung());
  EXPECT_FALSE(formField("PSHESCAPE")->asWidget()->isVisible());
  auto inv = open("INVENTAR.DBF");
  inv->goTo(before + 1);
  EXPECT_TRUE(inv->deleted());  // marked, not packed

  // Without a number length nothing is appended and no edit starts.
  ui.clear();
  setNummerLaenge(QStringLiteral("0"));
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("CH   ")));
    window->pshNeu();
  }
  window->pshEdit();
  EXPECT_FALSE(window->bearbeitung());
  EXPECT_EQ(window->inventar()->recCount(), before + 1);
  EXPECT_EQ(texts(), QStringList({"Nummernlänge im SETUP bitte noch eintragen!",
                                  "Nummernlänge im SETUP bitte noch eintragen!"}));
}

TEST_F(InventoryWindow, SortFilterDeleteAndTheMenuMoves) {
  QStringList captions;
  for (int i = 0; i < 5; ++i) {
    window->pshSortier();
    captions << window->control(u"PSHSORTIER")->text();
  }
  EXPECT_EQ(captions.last(), QStringLiteral("Fach+Art+Ort+Titel"));
  EXPECT_EQ(captions.first(), QStringLiteral("Ort+Fach+Art"));

  db::DbServer* inv = window->inventar();
  // Double-click on "Standort": only that room; "Titel" asks nothing.
  const QString ort = field(*inv, "ORT");
  ui.answer(MsgAnswer::Yes);
  window->doubleClick(4);
  EXPECT_EQ(inv->filterText(), QStringLiteral("Ort=='") + ort + QStringLiteral("'"));
  window->doubleClick(9);
  EXPECT_EQ(ui.messages().size(), 1u);
  ui.answer(MsgAnswer::No);
  window->doubleClick(1);
  ui.clear();
  window->pshFilter();
  EXPECT_EQ(texts(), QStringList({"Es ist kein Filter aktiv!"}));

  // F5 to F8 through the menu.
  window->menu2()->trigger(21464);
  const std::uint32_t last = inv->recNo();
  window->menu2()->trigger(21461);
  const std::uint32_t first = inv->recNo();
  EXPECT_NE(first, last);
  window->menu2()->trigger(21463);
  EXPECT_NE(inv->recNo(), first);
  window->menu2()->trigger(21462);
  EXPECT_EQ(inv->recNo(), first);

  // The first item (in stock) is deleted alone after the question.
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  window->pshKill();
  auto check = open("INVENTAR.DBF");
  check->goTo(first);
  EXPECT_TRUE(check->deleted());
  EXPECT_EQ(texts(), QStringList({"Aktuellen Datensatz wirklich löschen?"}));

  // A retired item leads to the bulk deletion of all retired items.
  ui.clear();
  while (!inventory::isRetired(field(*inv, "RAUS"))) inv->skip(1);
  ui.answer(MsgAnswer::Yes);
  window->pshKill();
  EXPECT_EQ(texts().last(), QStringLiteral("Es wurden 273 Datensätze gelöscht!"));
}

// "Excel-Export" writes the items of the view (one room, in the window's order) with the
// thirteen columns into the export table and hands it to the spreadsheet program; during an
// edit it writes nothing.
TEST_F(InventoryWindow, ExportWritesTheViewIntoTheExportTable) {
  desk::MemoryRegistry registry;
  const desk::RegistryBackendGuard registryGuard(&registry);
  const QString curVer = QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer");
  registry.createKey(desk::kHkeyLocalMachine, curVer);
  registry.setValue(desk::kHkeyLocalMachine, curVer, {}, desk::RegValue::sz(QStringLiteral("calc.desktop")));
  QStringList opened;
  const desk::DesktopOpener previous = desk::setDesktopOpener([&opened](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  const QString table = data() + QLatin1String(kExportTable);

  // An edit holds the item: the export waits.
  toForm();
  window->pshEdit();
  ASSERT_TRUE(window->bearbeitung());
  window->pshExcel();
  EXPECT_FALSE(QFile::exists(table));
  ui.answer(MsgAnswer::No);  // not as the subject's last number
  window->pshEdit();         // saves
  ASSERT_FALSE(window->bearbeitung());
  window->tabs()->selectTab(u"TABCONTROL1_TABELLE");

  db::DbServer* inv = window->inventar();
  inv->goTop();
  inv->skip(5);
  const QString ort = field(*inv, "ORT");
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  window->doubleClick(4);
  ASSERT_EQ(inv->filterText(), QStringLiteral("Ort=='") + ort + QStringLiteral("'"));
  ui.clear();
  // The view as the window lists it.
  QList<std::uint32_t> view;
  for (inv->goTop(); !inv->eof(); inv->skip()) view << inv->recNo();
  ASSERT_GT(view.size(), 1);
  inv->goBottom();

  ASSERT_TRUE(enabled("PSHEXCEL"));
  window->pshExcel();
  EXPECT_EQ(texts(), QStringList());
  EXPECT_EQ(opened, QStringList({data() + QLatin1String(kExportSpreadsheet)}));
  EXPECT_EQ(inv->recNo(), view.first());
  EXPECT_TRUE(window->isEnabled());

  db::DbServer exp(table);
  ASSERT_TRUE(exp.used());
  QStringList fields;
  for (const db::FieldDef& f : exp.dbStruct()) fields << f.name;
  EXPECT_EQ(fields, QStringList({"FACH", "ART", "KL_ST", "ORT", "MENGE", "AUTOR", "ARCH_NR", "LP_BER", "TITEL", "WANN",
                                 "PREIS_EU", "WO", "RAUS"}));
  ASSERT_EQ(exp.recCount(), std::uint32_t(view.size()));
  auto items = open("INVENTAR.DBF");
  for (std::uint32_t r = 1; r <= exp.recCount(); ++r) {
    SCOPED_TRACE(r);
    exp.goTo(r);
    items->goTo(view[int(r) - 1]);
    for (const QString& name : fields) {
      const Value want = items->fieldGet(name);
      if (name == "MENGE" || name == "PREIS_EU")
        EXPECT_DOUBLE_EQ(exp.fieldGet(name).toNumber(), want.toNumber()) << name.toStdString();
      else
        EXPECT_EQ(exp.fieldGet(name).toString().trimmed(), want.toString().trimmed()) << name.toStdString();
    }
    EXPECT_EQ(exp.fieldGet(u"ORT").toString().trimmed(), ort.trimmed());
  }
  desk::setDesktopOpener(previous);
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Pictures of the list page and of the form page while a new item is edited, written when
// VZ_INV_SHOTS names a folder (tools/invshots.sh runs this under Xvfb).
TEST_F(InventoryWindow, Screenshots) {
  const QString out = QString::fromLocal8Bit(qgetenv("VZ_INV_SHOTS"));
  if (out.isEmpty()) GTEST_SKIP() << "VZ_INV_SHOTS not set";
  QDir().mkpath(out);
  window->resize(1100, 620);
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(out + QStringLiteral("/inventar_tabelle.png")));
  toForm();
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("PH   ")));
    window->pshNeu();
  }
  setField("ARCH_NR", QStringLiteral("00260"));
  setField("TITEL", QStringLiteral("Fadenstrahlrohr"));
  setField("MENGE", QStringLiteral("3"));
  setField("PREIS_EU", QStringLiteral("1.234,50"));
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(out + QStringLiteral("/inventar_formular.png")));
  window->escape2();

  // In a main window: the window's own menu and toolbar above it.
  gui::ShellWindow shell;
  shell.resize(1150, 720);
  shell.show();
  auto* child = new DtaInventar(&shell);
  child->setWindowTitle(QStringLiteral("Inventar"));
  child->showWindow(gui::FormWindow::ShowState::Maximized);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(shell.grab().save(out + QStringLiteral("/inventar_hauptfenster.png")));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

class SubjectPicker : public SchoolData {};

TEST_F(SubjectPicker, PreselectsTheGivenSubjectAndEndsOnAPick) {
  getDefFaecher();
  struct Case {
    const char* preselect;
    const char* selected;
  };
  const Case cases[] = {{"PH   ", "PH   "}, {"", "ALLG "}, {"XYZ  ", "ALLG "}, {"BÜCH ", "BÜCH "}};
  for (const Case& c : cases) {
    DlgFachWahl d(nullptr, QString::fromUtf8(c.preselect));
    EXPECT_EQ(d.control<gui::ListBox>(u"LSTFACH")->currentItemText(), QString::fromUtf8(c.selected)) << c.preselect;
  }
  // A click on another line ends the picker with that subject, trailing blanks kept.
  DlgFachWahl d(nullptr, QStringLiteral("PH   "));
  const int result = runModal(d, [&d] {
    auto* list = d.control<gui::ListBox>(u"LSTFACH");
    list->setCurrentRow(list->findItem(QStringLiteral("M    ")));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.auswahl(), QStringLiteral("M    "));
  // "&Abbruch" gives 2.
  DlgFachWahl cancelled(nullptr);
  EXPECT_EQ(runModal(cancelled, [&cancelled] { cancelled.pshCancel(); }), 2);
}

TEST_F(InventoryWindow, CloseKeepsThePlacementOnlyThroughItsButton) {
  setGlobal(Symbol(QStringLiteral("QXINIDATEI")), QStringLiteral("VUZIRE.INI"));
  const QString ini = data() + QStringLiteral("VUZIRE.INI");
  window->close();  // through the frame: nothing kept
  EXPECT_TRUE(IniFile(ini).getString(QStringLiteral("Inventar"), QStringLiteral("Position")).isEmpty());
  window = std::make_unique<DtaInventar>(nullptr);
  window->show();
  window->pshClose();
  QApplication::processEvents();
  EXPECT_EQ(IniFile(ini).getString(QStringLiteral("Inventar"), QStringLiteral("Position")).split(u',').size(), 10);
}

}  // namespace
}  // namespace vz::test
