/*
 * Runs the program's main window. It draws the background and maker notice, installs the main
 * menu, supplies the methods that menu commands and openers call, and handles closing. The menu's
 * enable rule and the year-window counter work together: while any budget or journal window is
 * open, the three year items stay disabled until the last such window is destroyed. putMenu keeps
 * the global year and two item captions in step. Closing goes through queryClose, which asks first
 * and then closes the open windows one by one before running LOGAUS and ABMELDUNG.
 */
#include "shell/winshell.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStorageInfo>

#include "budget/budgetyears.h"
#include "core/calltrace.h"
#include "controls/desktop.h"
#include "shell/dlgshowpatches.h"
#include "shell/dlgsysinfo.h"
#include "core/globalstore.h"
#include "core/makerfacts.h"
#include "shell/menshell.h"
#include "shell/menshell_def.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "core/programfacts.h"
#include "shell/wdlgabout.h"
#include "platform/base/pathresolver.h"
#include "platform/desk/shellopen.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/fonts.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/images.h"
#include "platform/gui/textbox.h"
#include "platform/grid/databrowser.h"

namespace vz {

namespace {

// Set through setRechnungsjahrSource; while it is empty, putMenu keeps reading the global year.
std::function<QString()>& yearSource() {
  static std::function<QString()> source;
  return source;
}

// The three items under pop-up 25419 that itemAllowed and the year-window counter hold back.
bool isYearItem(int id) { return id == menuid::kJahrWahl || id == menuid::kJahrNeu || id == menuid::kJahrKill; }

const QString kQuitQuestion = QStringLiteral("Programm wirklich beenden?");

}  // namespace

WinShell::WinShell(QWidget* parent) : WinShellServer(parent) {
  VZ_TRACE();
  setHelpDisplay(new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("VUZIRE.HLP")));
  shellWithTexturedBitmap2();
  if (gui::WinPaint* paint = oWinPaint())
    paint->addText(gui::WinText(QString::fromUtf8(kMakerNotice), gui::makeFont(u"Arial Cyr", 8), QColor(), QColor(),
                                gui::WinRect{0, 0, -10, -10}, gui::dt::Right | gui::dt::Bottom | gui::dt::SingleLine));
  setCaption(globalText("QXTITEL"));
  enableStatusBar(true);
  displayTime(true);
  setWindowIcon(gui::icon(u"AppIcon1"));
}

WinShell::~WinShell() {
  // The children go while the shell is whole: a closing budget window still reaches its counter.
  for (QMdiSubWindow* s : mdiArea()->subWindowList()) delete s;
  // A window left outside the list goes with the base class, when the shell is no more.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, &QObject::destroyed, this, nullptr);
}

bool WinShell::commandAvailable(const QString& event) const {
  // An empty command name, as a separator or an item without an event has, is never available;
  // otherwise the registry decides whether the command is ready.
  return !event.isEmpty() && gui::commands().isReady(event);
}

// ---- menu

bool WinShell::itemAllowed(int id) const {
  // Before a menu exists, every id counts as allowed.
  if (!m_menShell) return true;
  if (const QAction* a = m_menShell->action(id); a && a->menu()) return true;  // pop-ups open always
  // Year items are refused while any year window is open, even when their command is ready.
  if (isYearItem(id) && m_yearWindows > 0) return false;
  const std::optional<gui::HyperLabel> label = m_menShell->hyperLabel(id);
  // An id with no label, such as one never registered, is refused.
  return label && commandAvailable(label->name.name);
}

MenShell* WinShell::installMenu() {
  VZ_TRACE();
  // The menu is made once and kept; later calls only install it again and reapply the rules.
  if (!m_menShell) {
    m_menShell = new MenShell(this);
    m_menShell->setEnableRule([this](int id) { return itemAllowed(id); });
  }
  setMenu(m_menShell);
  applyMenuRules();
  return m_menShell;
}

void WinShell::applyMenuRules() {
  if (!m_menShell) return;
  for (const gui::Menu::Registration& r : m_menShell->items()) m_menShell->enableItem(r.id, true);
}

void WinShell::setRechnungsjahrSource(std::function<QString()> source) { yearSource() = std::move(source); }

void WinShell::putMenu() {
  VZ_TRACE();
  // A set source takes priority; its value is then written to the global, so the titles built in
  // showEtat and showJournal use the same year.
  const QString year = yearSource() ? yearSource()() : globalText("CRECHNUNGSJAHR");
  setGlobal(Symbol(QStringLiteral("CRECHNUNGSJAHR")), year);
  // The global is updated even before a menu exists; only the captions wait for installMenu.
  if (!m_menShell) return;
  // Only the caption changes: the empty optionals keep each item's event and help text.
  m_menShell->setMenuItem(menuid::kEtat, std::nullopt, etatMenuCaption(year));
  m_menShell->setMenuItem(menuid::kJournal, std::nullopt, journalMenuCaption(year));
}

void WinShell::shellWithTexturedBitmap2() {
  if (gui::WinPaint* paint = setPaint(gui::WinPaint::kTiled, QStringLiteral("Water"), QStringLiteral("VU-ZIRE")))
    paint->refresh();
}

// ---- exit

void WinShell::ende() { close(); }

// The result is ignored, so a child that refuses simply stays open.
void WinShell::fensterAllesSchliessen() { closeChildren(); }

bool WinShell::closeChild() {
  // The registered children, each asked once; they stay listed when they refuse.
  return closeChildren();
}

bool WinShell::closeMdiChildren() {
  const QList<QMdiSubWindow*> windows = mdiArea()->subWindowList();
  // Stops at the first window that refuses: the windows before it are already closed and stay
  // closed, and those after it are not asked.
  for (QMdiSubWindow* s : windows)
    if (!s->close()) return false;
  return true;
}

bool WinShell::queryClose() {
  VZ_TRACE();
  gui::TextBox question(globalText("QXPRGNAME"), kQuitQuestion, MsgButtons::YesNo, MsgIcon::Question);
  // No is the default, so pressing Enter keeps the program running.
  question.setDefault(MsgAnswer::No);
  if (question.show() != MsgAnswer::Yes) return false;
  // The open windows first, each with its own closing steps; one that refuses keeps the program.
  if (!closeMdiChildren()) return false;
  setMenu(nullptr);
  runCommand(u"LOGAUS");
  runCommand(u"ABMELDUNG");
  // The result of closeChild decides whether the window closes after all.
  return closeChild();
}

void WinShell::closeShell() {
  // Children are closed without heeding their answer, then the owner is quit, and only then does
  // the base class close the shell.
  fensterAllesSchliessen();
  quitOwner();
  WinShellServer::closeShell();
}

// ---- openers

void WinShell::showByScreenRule(QWidget* window) {
  if (auto* form = qobject_cast<gui::FormWindow*>(window)) {
    // Screens narrower than 1024 get the form maximized: a width of 800 gives Maximized, 1280
    // gives Normal.
    form->showWindow(getScreenX() < 1024 ? gui::FormWindow::ShowState::Maximized : gui::FormWindow::ShowState::Normal);
    return;
  }
  openWindow(window);
}

void WinShell::openYearWindow(QWidget* window) {
  // Each open year window adds one, and the three year items are disabled at once, before the
  // window is shown.
  ++m_yearWindows;
  if (m_menShell)
    for (int id : {menuid::kJahrWahl, menuid::kJahrNeu, menuid::kJahrKill}) m_menShell->disableItem(id);
  // The count goes down on destroyed, so it drops when the window object is deleted, not merely
  // when it is hidden.
  connect(window, &QObject::destroyed, this, &WinShell::yearWindowClosed);
}

void WinShell::yearWindowClosed() {
  // qMax keeps the counter from going below 0. Example: with an Etat and a Journal window open the
  // count is 2; closing one leaves 1, and the items stay disabled until the other one goes too.
  m_yearWindows = qMax(0, m_yearWindows - 1);
  if (m_yearWindows > 0 || !m_menShell) return;
  for (int id : {menuid::kJahrWahl, menuid::kJahrNeu, menuid::kJahrKill}) m_menShell->enableItem(id, true);
}

void WinShell::showEtat(QWidget* w) {
  VZ_TRACE();
  openYearWindow(w);
  // ETATOPEN counts open budget windows: 2 becomes 3, and a negative value is treated as 0, so it
  // becomes 1.
  const double open = getGlobal(Symbol(QStringLiteral("ETATOPEN"))).toNumber();
  addGlobal(Symbol(QStringLiteral("ETATOPEN")), qMax(0.0, open) + 1);
  // The title reads the global year that putMenu sets, so it shows the year current when the
  // window opens.
  w->setWindowTitle(QStringLiteral("Etat-Verwaltung  ") + jahrAngabe(globalText("CRECHNUNGSJAHR")));
  showByScreenRule(w);
}

void WinShell::showJournal(QWidget* w) {
  VZ_TRACE();
  openYearWindow(w);
  w->setWindowTitle(QStringLiteral("Buchungs-Journal  ") + jahrAngabe(globalText("CRECHNUNGSJAHR")));
  showByScreenRule(w);
}

void WinShell::showLieferanten(QWidget* w) {
  VZ_TRACE();
  w->setWindowTitle(QStringLiteral("Lieferanten"));
  showByScreenRule(w);
}

void WinShell::showInventar(QWidget* w) {
  VZ_TRACE();
  w->setWindowTitle(QStringLiteral("Inventar"));
  showByScreenRule(w);
}

void WinShell::showAusdrucke(QWidget* w) {
  VZ_TRACE();
  const QString dir = globalText("CDATPFAD");
  // The window holds the table; it closes with the window.
  auto* server = new db::DbServer(resolvePath(dir + QStringLiteral("AUSDRUCK_S.DBF")), {}, w);
  auto* grid = w->findChild<grid::DataBrowser*>();
  // When the table fails to open or the window has no grid, the window still opens, just without
  // the table bound.
  if (server->used() && grid) {
    // Three fields are shown; the captions and width below address them by column number, counted
    // from 1 in this order.
    grid->use(server, {QStringLiteral("BESCHREIB"), QStringLiteral("DATEINAME"), QStringLiteral("DATEN")});
    grid->setCaption(1, QStringLiteral("Beschreibung"));
    grid->setCaption(2, QStringLiteral("Dateiname "));
    grid->setCaption(3, QStringLiteral("Daten aus  "));
    grid->setWidth(2, 292);
    // The condition .T.=.T. is always true, so column 0 gives every row the light background.
    grid->addColorCondition(0, QStringLiteral(".T.=.T."), QColor(), QBrush(QColor(224, 248, 248)));
    grid->refresh();
  }
  openWindow(w);
}

void WinShell::showNetzwerk(QWidget* w) {
  VZ_TRACE();
  if (auto* dialog = qobject_cast<gui::DialogWindow*>(w)) dialog->center();
  openWindow(w);
}

void WinShell::systemInfo() {
  VZ_TRACE();
  DlgSysInfo dialog(this);
  dialog.exec();
}

void WinShell::showPatches() {
  VZ_TRACE();
  DlgShowPatches dialog(this);
  dialog.center();
  dialog.exec();
}

void WinShell::helpAboutDialog() {
  VZ_TRACE();
  WdlgAbout dialog(this);
  dialog.setApplication(globalText("QXPRGNAME"));
  dialog.setVersion(QStringLiteral("Version ") + globalText("QXVERSION"));
  dialog.setOrganization(globalText("CNS"));
  dialog.setOrt(globalText("CSO"));
  dialog.setCopyright(QString::fromUtf8(kMakerNotice));
  dialog.setErstellung(globalText("ERSTELLUNGSDATUM"));
  dialog.center();
  dialog.exec();
}

// ---- further commands

QString WinShell::infoText(qint64 inventar, qint64 etat1, qint64 etat2, qint64 etat3, qint64 freeMegabytes,
                           const QString& drive) {
  const QString crlf = QStringLiteral("\r\n");
  return QString::number(inventar) + QStringLiteral("  Datensätze im Inventar") + crlf + crlf + QString::number(etat1) +
         QStringLiteral("  Konten im Etat") + crlf + QString::number(etat2) + QStringLiteral("  Buchungen im Etat") +
         crlf + QString::number(etat3) + QStringLiteral("  Lieferanten im Etat") + crlf + crlf +
         QString::number(freeMegabytes) + QStringLiteral(" MB freier Speicher") + crlf +
         QStringLiteral("auf Festplatte ") + drive;
}

void WinShell::info() {
  VZ_TRACE();
  const QString dir = globalText("CDATPFAD");
  qint64 count[4] = {0, 0, 0, 0};
  const char* tables[4] = {"INVENTAR.DBF", "ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF"};
  // Tables the user chose not to create are one plain notice, not an open error per table.
  QStringList missing;
  // A table counts as missing when its resolved path is not a plain file; all missing tables are
  // named together and nothing is counted.
  for (const char* table : tables)
    if (!QFileInfo(resolvePath(dir + QLatin1String(table))).isFile()) missing << QString::fromLatin1(table);
  if (!missing.isEmpty()) {
    utlMessageInfo(QStringLiteral("Im Datenverzeichnis\r\n%1\r\nfehlen die Tabellen %2.\r\n\r\nSie werden über "
                                  "„Weiteres – Datenbanken überprüfen“ leer angelegt. Liegen Ihre Daten an einem "
                                  "anderen Ort, prüfen Sie bitte das eingestellte Datenverzeichnis.")
                       .arg(QDir::toNativeSeparators(dir), missing.join(QStringLiteral(", "))),
                   QStringLiteral("Tabellen fehlen"));
    return;
  }
  for (int i = 0; i < 4; ++i) {
    VZ_TRACE_LINE();
    // Each table is opened only to count its records and is closed right after; one that does not
    // open counts 0.
    db::DbServer table(resolvePath(dir + QLatin1String(tables[i])));
    count[i] = table.used() ? qint64(table.recCount()) : 0;
    table.close();
  }
  // An empty data path falls back to the current directory.
  const QStorageInfo storage(dir.isEmpty() ? QDir::currentPath() : dir);
  // Bytes are cut down to whole megabytes: 5,368,709,120 bytes give 5120. An invalid volume gives
  // 0 and an empty drive text.
  const qint64 free = storage.isValid() ? storage.bytesAvailable() / 1024 / 1024 : 0;
  gui::TextBox(
      QStringLiteral(" Datei-Info"),
      infoText(count[0], count[1], count[2], count[3], free, storage.isValid() ? storage.rootPath() : QString()),
      MsgButtons::Ok, MsgIcon::Information)
      .show();
}

void WinShell::helpIndex() {
  if (gui::HelpDisplay* help = helpDisplay()) help->show();
}

// The report engine's help is the report designer's page of the program's own help.
void WinShell::helpRpReport() {
  // Falls back from the shell's help display to a child named reportHelp, creating that child once
  // so later calls reuse it.
  gui::HelpDisplay* help = helpDisplay();
  if (!help) {
    help = findChild<gui::HelpDisplay*>(QStringLiteral("reportHelp"));
    if (!help) {
      help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
      help->setObjectName(QStringLiteral("reportHelp"));
    }
  }
  help->show(QStringLiteral("reportdesigner"));
}

void WinShell::qxHandbuch() {
  VZ_TRACE();
  if (!utlMessageYesNo(QStringLiteral("Zur Anzeige des Handbuchs muss ein Programm für PDF-Dateien\r\n(z. B. ein "
                                      "Dokumentenbetrachter oder ein Webbrowser) auf Ihrem PC eingerichtet sein."
                                      "\r\n\r\nWollen Sie das Handbuch anzeigen?"),
                       QStringLiteral("Abfrage"), 1))
    return;
  // A shipped handbook wins; else it is printed from the help pages (again when they changed).
  QString pdf = resolvePath(globalText("CPRGPFAD") + QStringLiteral("vuzire.pdf"));
  if (!QFileInfo(pdf).isFile()) {
    gui::HelpDisplay& help = gui::HelpDisplay::shared();
    pdf = globalText("CINIPFAD") + QStringLiteral("Handbuch.pdf");
    const QFileInfo built(pdf);
    // The built handbook is stale when it is missing or when any .html help page is newer than it,
    // so a single page edited after the last build triggers a rebuild.
    bool stale = !built.isFile();
    for (const QFileInfo& page : QDir(help.pageDirectory()).entryInfoList({QStringLiteral("*.html")}, QDir::Files))
      stale = stale || page.lastModified() > built.lastModified();
    QString why;
    // The handbook is built only when stale; a failed build shows the reason and stops.
    if (stale && !help.writeHandbook(pdf, &why)) {
      utlMessageStop(QStringLiteral("Das Handbuch kann nicht erstellt werden:\r\n") + why, QStringLiteral("Handbuch"));
      return;
    }
  }
  // A failed open is reported together with the file path, so the file can still be found.
  if (!desk::shellOpen(pdf))
    utlMessageInfo(QStringLiteral("Auf diesem Rechner ist kein Programm zum Anzeigen von PDF-Dateien eingerichtet.\r\n"
                                  "Das Handbuch liegt unter\r\n") +
                       QDir::toNativeSeparators(pdf),
                   QStringLiteral("Handbuch"));
}

void WinShell::restoreOriginalFenster() {
  VZ_TRACE();
  deletePlacementSections();
  utlMessageInfo(QStringLiteral("Größe und Position der Fenster wurde zurückgesetzt."), QStringLiteral("Info"));
}

void WinShell::vuzire30Neu() {
  const QString program = resolvePath(globalText("CPRGPFAD") + QStringLiteral("VUZire30Neu"));
  // A missing or non-executable file is ignored without a message.
  if (QFileInfo(program).isExecutable()) desk::startProgram(program);
}

}  // namespace vz
