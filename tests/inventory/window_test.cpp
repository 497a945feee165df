#include "invtest.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "controls/datesle.h"
#include "inventory/dlgfachwahl.h"
#include "controls/rightsle.h"
#include "inventory/dtainventar.h"
#include "inventory/mendata2.h"
#include "inventory/inventarliste.h"
#include "inventory/inventarraum.h"
#include "inventory/suchen.h"
#include "inventory/numbering.h"
#include "platform/base/uiservice.h"
#include "platform/desk/registry.h"
#include "platform/desk/shellopen.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/guitest.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/tabcontrol.h"
#include "printouts/spreadsheetexport.h"
#include "support/cdxentries.h"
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
      list->selectItem(list->findItem(fach, false));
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
    EXPECT_TRUE(window->menu2()->isItemEnabled(r.id)) << r.id;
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
      {"00260", "10", "1000", "Bitte eine Menge von 0 bis 999 eingeben!"},  // the field takes 5 characters
  };
  auto* menge = dynamic_cast<RightSle*>(formField("MENGE"));
  ASSERT_NE(menge, nullptr);
  EXPECT_EQ(menge->maxLength(), 5);
  EXPECT_EQ(menge->focusSelect(), 0);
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
  // In stock: no date, stored as an item made from a booking stores it.
  EXPECT_EQ(field(*inv, "RAUS"), QString(10, u' '));
  EXPECT_EQ(getLast("PH   ").trimmed(), QStringLiteral("00260"));
  EXPECT_TRUE(inv->lockList().isEmpty());

  // Older items hold "  .  .    " for no date; the list shows them as it shows blanks.
  grid::DataBrowser* grid = window->allgBrowser();
  grid::ServerModel* model = grid->serverModel();
  const int raus = grid->columnNumber(u"RAUS") - 1;
  ASSERT_GE(raus, 0);
  int dotted = 0;
  auto items = open("INVENTAR.DBF");
  for (int row = 0; row < model->rowCount() && row < 400; ++row) {
    const QString shown = model->data(model->index(row, raus)).toString();
    items->goTo(model->recnoAt(row));
    const QString stored = field(*items, "RAUS");
    if (stored == QLatin1String("  .  .    ")) ++dotted;
    if (stored == QLatin1String("  .  .    ") || stored.trimmed().isEmpty()) {
      EXPECT_EQ(shown, QString()) << row;
    }
  }
  EXPECT_GT(dotted, 0);
}

// What the user enters as a user does (the "..." pickers, keys into every field) is what
// "S&peichern" writes, for a new item and for an edited one.
TEST_F(InventoryWindow, PickedAndTypedValuesAreSaved) {
  // Each picker answers with the second line of its list; the subject picker with PH.
  QStringList picked;
  const gui::DialogRunnerGuard runner([&picked](gui::DialogWindow& dialog) {
    if (auto* d = dynamic_cast<DlgFachWahl*>(&dialog)) return pickSubject(QStringLiteral("PH   "))(*d);
    auto* list = dialog.control<gui::ListBox>(u"LST1");
    EXPECT_NE(list, nullptr) << dialog.caption().toStdString();
    if (!list) return 2;
    return runModal(dialog, [list, &picked] {
      picked << list->itemText(1).trimmed();
      list->setCurrentRow(1);  // a click on the line ends the picker
    });
  });
  // Keys into the field as it takes the focus; a date from its start; `replace` selects what is
  // there first.
  QApplication::setActiveWindow(window.get());
  auto type = [this](const char* name, const QString& keys, bool replace = false) {
    QWidget* w = formField(name)->asWidget();
    w->setFocus();
    if (replace || dynamic_cast<DateSle*>(w)) QTest::keyClick(w, Qt::Key_Home);
    if (replace) QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(w, keys);
  };
  auto pickAll = [this] {
    for (const char* button : {"PSHART", "PSHRAUM", "PSHLIEFERANT"})
      gui::invokeByName(window->formular(), QString::fromLatin1(button));
  };
  struct Expect {
    const char* field;
    QString text;
  };
  auto readBack = [this](std::uint32_t recno, const QList<Expect>& want) {
    auto inv = open("INVENTAR.DBF");
    inv->goTo(recno);
    for (const Expect& e : want) {
      const Value v = inv->fieldGet(QString::fromLatin1(e.field));
      EXPECT_EQ(v.isNumber() ? QString::number(v.toNumber(), 'f', 2) : v.toString().trimmed(), e.text) << e.field;
    }
  };

  toForm();
  {
    const gui::DialogRunnerGuard subject(pickSubject(QStringLiteral("PH   ")));
    window->pshNeu();
  }
  ASSERT_TRUE(window->bearbeitung());
  const std::uint32_t item = window->editRecno();
  pickAll();
  ASSERT_EQ(picked.size(), 3);
  type("KL_ST", QStringLiteral("5-10"));
  type("MENGE", QStringLiteral("2"));
  type("TITEL", QStringLiteral("Fadenstrahlrohr"));
  type("ARCH_NR", QStringLiteral("00260"), true);
  type("AUTOR", QStringLiteral("Leybold"));
  type("LP_BER", QStringLiteral("Elektronen im Feld"));
  type("WANN", QStringLiteral("03022025"));
  type("PREIS_EU", QStringLiteral("125,50"), true);
  ui.answer(MsgAnswer::No);  // not as the subject's last number
  window->pshEdit();
  ASSERT_FALSE(window->bearbeitung()) << texts().join(u'|').toStdString();
  readBack(item, {{"FACH", QStringLiteral("PH")},
                  {"ART", picked[0]},
                  {"ORT", picked[1]},
                  {"WO", picked[2]},
                  {"KL_ST", QStringLiteral("5-10")},
                  {"TITEL", QStringLiteral("Fadenstrahlrohr")},
                  {"ARCH_NR", QStringLiteral("00260")},
                  {"AUTOR", QStringLiteral("Leybold")},
                  {"LP_BER", QStringLiteral("Elektronen im Feld")},
                  {"WANN", QStringLiteral("03.02.2025")},
                  {"RAUS", QString()},
                  {"MENGE", QStringLiteral("2.00")},
                  {"PREIS_EU", QStringLiteral("125.50")},
                  {"WERT_EU", QStringLiteral("251.00")}});

  // The same item edited: other choices, a purchase date typed over the stored one, retired.
  picked.clear();
  window->inventar()->goTo(item);
  window->pshEdit();
  ASSERT_TRUE(window->bearbeitung());
  pickAll();
  type("WANN", QStringLiteral("17112024"));
  type("RAUS", QStringLiteral("01082025"));
  ui.clear();
  ui.answer(MsgAnswer::No);  // still not the subject's last number
  window->pshEdit();
  ASSERT_FALSE(window->bearbeitung()) << texts().join(u'|').toStdString();
  EXPECT_EQ(texts().size(), 1);
  readBack(item, {{"ART", picked[0]},
                  {"ORT", picked[1]},
                  {"WO", picked[2]},
                  {"WANN", QStringLiteral("17.11.2024")},
                  {"RAUS", QStringLiteral("01.08.2025")},
                  {"TITEL", QStringLiteral("Fadenstrahlrohr")}});
  // The form shows what was saved.
  EXPECT_EQ(formField("WANN")->text(), QStringLiteral("17.11.2024"));
  EXPECT_EQ(formField("ORT")->text().trimmed(), picked[1]);
}

// A wrong purchase date (half-typed, without century, impossible) stays in the field as typed when
// the user leaves it; "Speichern" refuses it with a box, the edit stays open with the field in
// focus, and the table keeps the stored date.
TEST_F(InventoryWindow, AWrongDateIsRefusedInItsOwnWordsAndTheStoredOneKept) {
  db::DbServer* inv = window->inventar();
  for (inv->goTop(); !inv->eof() && ctod(field(*inv, "WANN")).isEmpty();) inv->skip();
  ASSERT_FALSE(inv->eof());
  const std::uint32_t item = inv->recNo();
  const QString stored = field(*inv, "WANN");
  toForm();
  QApplication::setActiveWindow(window.get());
  window->pshEdit();
  ASSERT_TRUE(window->bearbeitung());
  auto* wann = dynamic_cast<DateSle*>(formField("WANN")->asWidget());
  ASSERT_NE(wann, nullptr);
  ASSERT_EQ(wann->text(), stored);
  // Each kind of wrong date has its one wording, the same as in the bookings dialog; the field
  // keeps the text as typed and the table the stored date.
  const struct {
    const char* typed;
    const char* shown;
    QStringList boxes;  // on "Speichern"
  } cases[] = {
      {"120", "12.0 .    ", {"Bitte Datum korrekt eingeben!"}},
      {"120325", "12.03.25  ", {"Datumseingabe muß mit\r\nJahrhundertangabe erfolgen!"}},
      {"31022025", "31.02.2025", {"Bitte korrektes Datum eingeben !"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.clear();
    wann->setFocus();
    QApplication::processEvents();
    wann->selectAll();
    QTest::keyClicks(wann, QString::fromLatin1(c.typed));
    EXPECT_EQ(wann->text(), QString::fromLatin1(c.shown));
    QTest::keyClick(wann, Qt::Key_Tab);
    EXPECT_FALSE(wann->hasFocus());
    EXPECT_EQ(wann->text(), QString::fromLatin1(c.shown));

    window->pshEdit();  // "Speichern"
    EXPECT_EQ(texts(), c.boxes);
    EXPECT_TRUE(window->bearbeitung());
    EXPECT_TRUE(wann->hasFocus());
    EXPECT_EQ(wann->text(), QString::fromLatin1(c.shown));
    auto check = open("INVENTAR.DBF");
    check->goTo(item);
    EXPECT_EQ(field(*check, "WANN"), stored);
  }

  // Typed with its points, "1.1.2025" is the first of January, and it is saved.
  wann->selectAll();
  QTest::keyClicks(wann, QStringLiteral("1.1."));
  EXPECT_EQ(wann->text(), QStringLiteral("01.01.    "));
  QTest::keyClicks(wann, QStringLiteral("2025"));
  EXPECT_EQ(wann->text(), QStringLiteral("01.01.2025"));
  ui.clear();
  ui.answer(MsgAnswer::No);  // not as the subject's last number
  window->pshEdit();
  ASSERT_FALSE(window->bearbeitung()) << texts().join(u'|').toStdString();
  auto check = open("INVENTAR.DBF");
  check->goTo(item);
  EXPECT_EQ(field(*check, "WANN"), QStringLiteral("01.01.2025"));
}

// A school's data without a length in the settings: the subjects' common length serves.
TEST_F(InventoryWindow, TheSubjectsNumberLengthServesWhenTheSettingsHaveNone) {
  setNummerLaenge(QString());
  toForm();
  {
    const gui::DialogRunnerGuard runner(pickSubject(QStringLiteral("PH   ")));
    window->pshNeu();
  }
  ASSERT_TRUE(window->bearbeitung());
  EXPECT_EQ(texts(), QStringList({"Es wird die zuletzt benutzte Archivierungs-Nummer angezeigt!"}));
  const std::uint32_t item = window->editRecno();
  setField("ARCH_NR", QStringLiteral("00260"));
  ui.answer(MsgAnswer::No);
  window->pshEdit();
  EXPECT_FALSE(window->bearbeitung());
  auto inv = open("INVENTAR.DBF");
  inv->goTo(item);
  EXPECT_EQ(field(*inv, "ARCH_NR").trimmed(), QStringLiteral("00260"));
  EXPECT_EQ(field(*inv, "FACH"), QStringLiteral("PH   "));
}

// Asked "Ist dies der gesuchte Datensatz?", the user sees the hit's title in the list, however
// narrow the window.
TEST_F(InventoryWindow, ASearchHitShowsItsTitleColumn) {
  window->resize(520, 480);
  QApplication::processEvents();
  grid::DataBrowser* grid = window->allgBrowser();
  const int titel = grid->serverModel()->columnIndex(u"TITEL");
  QStringList seen;  // the title cell as in view when the question came
  ui.onMessage = [&](const MessageRequest& m) {
    if (m.text != QLatin1String("Ist dies der gesuchte Datensatz?")) return;
    const int row = grid->serverModel()->rowOf(window->inventar()->recNo());
    const QRect cell = grid->visualRect(grid->model()->index(row, titel));
    const bool inView = grid->viewport()->rect().intersects(cell);
    seen << (inView ? grid->model()->index(row, titel).data().toString() : QStringLiteral("verdeckt"));
  };
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& d) {
    if (auto* wahl = dynamic_cast<DlgSuchWahl*>(&d)) {
      wahl->group()->setValue(QStringLiteral("1"));
      return 1;
    }
    d.control(u"SLESUCHE")->setText(QStringLiteral("Fadenstrahl"));
    return 1;
  });
  ui.answer(MsgAnswer::Yes);
  window->pshSuchen();
  ASSERT_EQ(seen.size(), 1);
  EXPECT_TRUE(seen[0].startsWith(QStringLiteral("Fadenstrahlrohr"))) << seen[0].toStdString();
}

// A room renamed in the rooms window while the inventory window is open: its list and form show
// the new name at once, as the file holds it.
TEST_F(InventoryWindow, ARoomRenameShowsInTheOpenList) {
  db::DbServer* inv = window->inventar();
  const QString ort = field(*inv, "ORT");
  ASSERT_FALSE(ort.trimmed().isEmpty());
  const std::uint32_t item = inv->recNo();
  grid::DataBrowser* grid = window->allgBrowser();
  // The room as the list shows it for the item (its row moves with the new name in the order).
  const auto shown = [grid, item] {
    return grid->model()->index(grid->serverModel()->rowOf(item), 3).data().toString();
  };
  ASSERT_EQ(shown(), ort.trimmed());
  toForm();

  InventarRaum rooms(nullptr);
  db::DbServer* r = rooms.server();
  for (r->goTop(); !r->eof() && r->fieldGet(u"RAUM").toString() != ort; r->skip(1)) {
  }
  ASSERT_FALSE(r->eof()) << ort.toStdString();
  {
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& d) {
      return runModal(d, [&d] {
        d.control(u"SLEBEZNEU")->setText(QStringLiteral("Neubau 1.07"));
        gui::invokeByName(&d, u"pshOk");
      });
    });
    ui.answer(MsgAnswer::Ok);
    rooms.pshAendern();
  }
  EXPECT_EQ(texts(), QStringList({"Änderungen wurden durchgeführt!"}));
  EXPECT_EQ(shown(), QStringLiteral("Neubau 1.07"));
  EXPECT_EQ(formField("ORT")->text().trimmed(), QStringLiteral("Neubau 1.07"));
  auto file = open("INVENTAR.DBF");
  file->goTo(item);
  EXPECT_EQ(field(*file, "ORT").trimmed(), QStringLiteral("Neubau 1.07"));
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

  // Without a number length (none in the settings, and the subjects disagree) nothing is
  // appended and no edit starts.
  ui.clear();
  setNummerLaenge(QStringLiteral("0"));
  {
    auto subjects = open("INV_FACH.DBF");
    ASSERT_TRUE(subjects->rLock());
    ASSERT_TRUE(subjects->fieldPut(u"NR_LAENGE", 6));
    ASSERT_TRUE(subjects->commit());
    subjects->unlock();
  }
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

// Over a damaged order the export stops with the reason: no export table and no spreadsheet of
// part of the view as if it were all of it.
TEST_F(InventoryWindow, ExportOverADamagedOrderWritesNothing) {
  const QString table = data() + QLatin1String(kExportTable);
  window->tabs()->selectTab(u"TABCONTROL1_TABELLE");
  db::DbServer* inv = window->inventar();
  const QString tag = inv->orderInfo(db::OrderInfoKind::Name).toString();
  ASSERT_FALSE(tag.isEmpty());
  changeEntries(
      data() + QStringLiteral("INVENTAR.CDX"), tag, [](auto& entries) { entries[entries.size() / 2].second = 99999; },
      tag == QStringLiteral("INVENT5") ? db::CdxKeyType::Date : db::CdxKeyType::Character);
  ui.clear();
  window->pshExcel();
  EXPECT_FALSE(QFile::exists(table));
  EXPECT_FALSE(QFile::exists(data() + QLatin1String(kExportSpreadsheet)));
  EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("Die Liste konnte nicht vollständig gelesen werden")))
      << qPrintable(texts().join(u'\n'));
  EXPECT_TRUE(window->isEnabled());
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
  bool busyAtOpen = false;
  const desk::DesktopOpener previous = desk::setDesktopOpener([&](const QUrl& url) {
    opened << url.toLocalFile();
    busyAtOpen = ui.busy();
    return true;
  });
  const QString table = data() + QLatin1String(kExportTable);
  // As on a German desktop, where the C library writes decimal commas.
  const GermanCLocale german;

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
  EXPECT_TRUE(busyAtOpen);  // the wait cursor from the button to the hand-over
  EXPECT_FALSE(ui.busy());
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

  // The spreadsheet, read by another program: quantities and prices are numbers, every column
  // has its width.
  if (pythonWithOpenpyxl().isEmpty()) return;
  const QJsonObject book = readSpreadsheet(data() + QLatin1String(kExportSpreadsheet));
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), view.size() + 1);
  for (int r = 1; r < rows.size(); ++r) {
    items->goTo(view[r - 1]);
    for (const auto& [column, name] : {std::pair{4, "MENGE"}, std::pair{10, "PREIS_EU"}}) {
      const QJsonArray cell = rows[r].toArray()[column].toArray();
      EXPECT_EQ(cell[0].toString(), "n") << r << name;
      EXPECT_DOUBLE_EQ(cell[1].toDouble(), items->fieldGet(QString::fromLatin1(name)).toNumber()) << r << name;
    }
  }
  const QJsonArray widths = book["widths"].toArray();
  ASSERT_EQ(widths.size(), fields.size());
  for (const QJsonValue w : widths) EXPECT_GT(w.toDouble(), 2);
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

  // The subject picker: code and name, in German order.
  getDefFaecher();
  DlgFachWahl fach(nullptr, QStringLiteral("PH   "));
  fach.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(fach.grab().save(out + QStringLiteral("/dlgfachwahl.png")));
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
    auto* list = d.control<gui::ListBox>(u"LSTFACH");
    EXPECT_EQ(list->itemValue(list->currentIndex()).toString(), QString::fromUtf8(c.selected)) << c.preselect;
  }
  // Each line names the subject beside its code, in German order (BÜCH between BIO and CH).
  {
    DlgFachWahl d(nullptr);
    auto* list = d.control<gui::ListBox>(u"LSTFACH");
    QStringList lines;
    for (int i = 0; i < list->itemCount(); ++i) lines << list->itemText(i);
    EXPECT_TRUE(lines.contains(QStringLiteral("PH    Physik"))) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.indexOf(QStringLiteral("BÜCH  Schülerbücherei")),
              lines.indexOf(QStringLiteral("BIO   Biologie")) + 1)
        << lines.join(u'|').toStdString();
  }
  // "&Abbruch" gives 2.
  DlgFachWahl cancelled(nullptr);
  EXPECT_EQ(runModal(cancelled, [&cancelled] { cancelled.pshCancel(); }), 2);
}

// Keys and a single click only move the selection ("P" searches by code); Enter, a double click
// or "&OK" take the selected subject, trailing blanks kept.
TEST_F(SubjectPicker, OnlyEnterDoubleClickOrOkChoose) {
  getDefFaecher();
  enum class End { Enter, DoubleClick, Ok };
  for (const End end : {End::Enter, End::DoubleClick, End::Ok}) {
    SCOPED_TRACE(int(end));
    DlgFachWahl d(nullptr, QStringLiteral("ALLG "));
    QStringList seen;  // the selection after each key, and whether the picker was still open
    const int result = runModal(d, [&] {
      auto* list = d.control<gui::ListBox>(u"LSTFACH");
      list->setFocus();
      auto note = [&] { seen << list->itemValue(list->currentIndex()).toString() + (d.isVisible() ? "" : " (zu)"); };
      QTest::keyClick(list, Qt::Key_P);
      note();
      QTest::keyClick(list, Qt::Key_Down);
      note();
      QApplication::processEvents();  // lays the items out
      const QPoint at = list->visualItemRect(list->item(list->findItem(QStringLiteral("M    "), false))).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      note();
      switch (end) {
        case End::Enter:
          QTest::keyClick(list, Qt::Key_Return);
          break;
        case End::DoubleClick:
          QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
          break;
        case End::Ok:
          QTest::mouseClick(d.control<QPushButton>(u"PSHOK"), Qt::LeftButton);
          break;
      }
    });
    EXPECT_EQ(seen, QStringList({"PH   ", "SP   ", "M    "}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d.auswahl(), QStringLiteral("M    "));
  }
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
