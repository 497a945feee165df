/*
 * Builds the three-page settings dialog and writes its values to VUZIRE.INI and ZEBO_PC.INI in the
 * CINIPFAD folder and to the qxuser data file. The constructor reads the current values and keeps
 * backup, screen mode, station name and number length, so pshOk can fill unset radio groups and
 * notice a changed length. pshOk first runs the steps that may refuse, the subject-table lock and
 * the station-name check, while nothing is yet written. It then writes each key, renames the
 * workstation, rewrites the length in INV_FACH.DBF, stores update, RSS and proxy, refreshes the
 * globals and the caption, and closes only when every write succeeded. proxyHostPort reduces a
 * proxy string to host or host:port.
 */
#include "users/setup.h"

#include <QRegularExpressionValidator>
#include <QUrl>

#include "controls/controlmethods.h"
#include "controls/slestandard.h"
#include "core/class_registry.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "core/qxuserini.h"
#include "data/records.h"
#include "platform/base/paths.h"
#include "platform/base/privateprofile.h"
#include "platform/db/dbserver.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/tabcontrol.h"
#include "users/workstation.h"

namespace vz {
namespace {

const QString kSetup = QStringLiteral("Setup");
// The key under Class_Hkcu whose ProxyEnable and ProxyServer values pshIeProxy reads.
const QString kInternetSettings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

QString vuzireIni() { return checkPath(globalText("CINIPFAD")) + QStringLiteral("VUZIRE.INI"); }
QString zeboIni() { return checkPath(globalText("CINIPFAD")) + QStringLiteral("ZEBO_PC.INI"); }

QString validStation(const QString& name) {
  // Names are matched trimmed and without regard to case: " qx3" gives "QX3", while "QX7" or an
  // empty name falls back to "QX1".
  const QString n = name.trimmed().toUpper();
  for (int i = 1; i <= 5; ++i)
    if (n == QStringLiteral("QX%1").arg(i)) return n;
  return QStringLiteral("QX1");
}

gui::RadioButtonGroup* radioGroup(gui::Window& w, const char* name,
                                  const std::vector<std::pair<QString, Value>>& buttons) {
  // The group is found by its control name and filled with pairs of button name and value.
  auto* group = w.control<gui::RadioButtonGroup>(QString::fromLatin1(name));
  group->fillUsing(buttons);
  return group;
}

}  // namespace

QString proxyHostPort(const QString& proxy) {
  QString p = proxy.trimmed();
  if (p.isEmpty()) return {};
  // A per-scheme list such as "http=p1:8080;https=p2:8443" yields the https entry "p2:8443"; only
  // when there is none is the http entry taken.
  if (p.contains(QLatin1Char('='))) {
    QString chosen;
    for (const char* scheme : {"https", "http"}) {
      for (const QString& entry : p.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (entry.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) {
          chosen = entry.section(QLatin1Char('='), 1).trimmed();
          break;
        }
      if (!chosen.isEmpty()) break;
    }
    // Neither scheme found: the first entry's value is used, so "ftp=f:21;socks=s:1080" gives
    // "f:21".
    if (chosen.isEmpty()) chosen = p.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('='), 1).trimmed();
    p = chosen;
  }
  const QUrl url(p.contains(QStringLiteral("://")) ? p : QStringLiteral("http://") + p);
  if (!url.isValid() || url.host().isEmpty()) return {};
  // QUrl's port is -1 when none was given, so the result is then the bare host.
  return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

// ---- pages

TabControl1_Page1::TabControl1_Page1(QWidget* owner)
    : FormWindow(owner, u"TabControl1_Page1"),
      m_bildschirm(
          radioGroup(*this, "RBGBILDSCHIRM", {{QStringLiteral("RBDVOLLBILD"), 1}, {QStringLiteral("RBDFENSTER"), 0}})),
      m_backup(
          radioGroup(*this, "RBGBACKUP", {{QStringLiteral("RBDBACKUPJA"), 1}, {QStringLiteral("RDBBACKUPNEIN"), 0}})),
      m_len(new SleStandard(this, 107)),
      m_titel(new SleStandard(this, 109)) {
  m_len->setTextLimit(2);
  // The text limit and the validator together allow from zero to two digits.
  m_len->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_len));
  m_titel->setTextLimit(30);
}

Value TabControl1_Page1::bildschirm() const { return m_bildschirm->value(); }
void TabControl1_Page1::setBildschirm(const Value& v) { m_bildschirm->setValue(v); }
Value TabControl1_Page1::backup() const { return m_backup->value(); }
void TabControl1_Page1::setBackup(const Value& v) { m_backup->setValue(v); }
QString TabControl1_Page1::laenge() const { return m_len->text(); }
void TabControl1_Page1::setLaenge(const QString& text) { m_len->setText(text); }
QString TabControl1_Page1::zusatztitel() const { return m_titel->text(); }
void TabControl1_Page1::setZusatztitel(const QString& text) { m_titel->setText(text); }

TabControl1_Page2::TabControl1_Page2(QWidget* owner)
    : FormWindow(owner, u"TabControl1_Page2"),
      m_update(control<gui::CheckBox>(u"CHKUPDATE")),
      m_rss(control<gui::CheckBox>(u"CHKRSS")),
      m_proxy(new SleStandard(this, 103)) {}

bool TabControl1_Page2::checkUpdate() const { return m_update->isChecked(); }
void TabControl1_Page2::setCheckUpdate(bool on) { m_update->setChecked(on); }
bool TabControl1_Page2::checkRss() const { return m_rss->isChecked(); }
void TabControl1_Page2::setCheckRss(bool on) { m_rss->setChecked(on); }
QString TabControl1_Page2::proxy() const { return m_proxy->text(); }
void TabControl1_Page2::setProxy(const QString& text) { m_proxy->setText(text); }

void TabControl1_Page2::pshIeProxy() {
  Class_Hkcu registry;
  QString desktop;
  // A server string is read only when ProxyEnable is exactly 1; an unusable string also leaves
  // desktop empty.
  if (registry.getInt(kInternetSettings, QStringLiteral("ProxyEnable")) == 1)
    desktop = proxyHostPort(registry.getString(kInternetSettings, QStringLiteral("ProxyServer")));
  if (desktop.isEmpty()) {
    utlMessageInfo(QStringLiteral("In den Einstellungen dieses Rechners ist kein Proxy eingetragen."),
                   QStringLiteral("Info"));
    return;
  }
  // An empty field is filled without asking; a filled one is overwritten only after a yes.
  if (m_proxy->text().trimmed().isEmpty() ||
      utlMessageYesNo(QStringLiteral("Soll der Proxy aus den Einstellungen dieses Rechners eingetragen werden?"),
                      QStringLiteral("Abfrage"), 2))
    m_proxy->setText(desktop);
}

TabControl1_Page3::TabControl1_Page3(QWidget* owner)
    : FormWindow(owner, u"TabControl1_Page3"),
      m_computer(radioGroup(*this, "RBGCOMPUTER",
                            {{QStringLiteral("QX1"), QStringLiteral("QX1")},
                             {QStringLiteral("QX2"), QStringLiteral("QX2")},
                             {QStringLiteral("QX3"), QStringLiteral("QX3")},
                             {QStringLiteral("QX4"), QStringLiteral("QX4")},
                             {QStringLiteral("QX5"), QStringLiteral("QX5")}})),
      m_netz(radioGroup(
          *this, "RBGNETZBETRIEB",
          {{QStringLiteral("RBDSINGLE"), QStringLiteral("0")}, {QStringLiteral("RBDNETZ"), QStringLiteral("1")}})) {
  auto* warning = control<gui::FixedText>(u"FIXEDTEXT5");
  // Red text on grey.
  warning->setTextColor(QColor(255, 0, 0));
  warning->setBackground(QBrush(QColor(192, 192, 192)));
}

Value TabControl1_Page3::computer() const { return m_computer->value(); }
void TabControl1_Page3::setComputer(const Value& v) { m_computer->setValue(v); }
Value TabControl1_Page3::netz() const { return m_netz->value(); }
void TabControl1_Page3::setNetz(const Value& v) { m_netz->setValue(v); }

// ---- the dialog

Setup::Setup(QWidget* owner)
    : DialogWindow(owner, u"Setup_vo"),
      m_tabs(control<gui::TabControl>(u"TABCONTROL1")),
      m_page1(new TabControl1_Page1(this)),
      m_page2(new TabControl1_Page2(this)),
      m_page3(new TabControl1_Page3(this)),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this)) {
  m_tabs->appendTab(QStringLiteral("TABCONTROL1_PAGE1"), QStringLiteral("Einstellungen 1"), m_page1);
  m_tabs->appendTab(QStringLiteral("TABCONTROL1_PAGE2"), QStringLiteral("Einstellungen 2"), m_page2);
  m_tabs->appendTab(QStringLiteral("TABCONTROL1_PAGE3"), QStringLiteral("Netzbetrieb"), m_page3);
  m_tabs->selectTab(u"TABCONTROL1_PAGE1");

  const IniFile vuzire(vuzireIni());
  const IniFile qxuser(qxuser::dataFile());
  m_backup = vuzire.getInt(kSetup, QStringLiteral("Backup"));
  m_maximized = vuzire.getInt(kSetup, QStringLiteral("Maximized"));
  m_computer = vuzire.getString(kSetup, QStringLiteral("Computername"));
  const QString laenge = qxuser.getString(qxuser::kInventar, qxuser::kNummerLaenge);
  // The length as a number is kept to compare at OK, while the text form above goes into the field
  // unchanged.
  m_lengthAtOpening = qxuser.getInt(qxuser::kInventar, qxuser::kNummerLaenge);
  QString netz = qxuser.getString(qxuser::kNetzbetrieb, qxuser::kNetz);
  // A blank setting selects "1" (RBDNETZ); pshOk uses the same default.
  if (netz.trimmed().isEmpty()) netz = QStringLiteral("1");

  m_page1->setBildschirm(m_maximized);
  m_page1->setBackup(m_backup);
  m_page1->setLaenge(laenge);
  m_page1->setZusatztitel(vuzire.getString(kSetup, QStringLiteral("Zusatztitel")));
  // Upper-cased so that it matches the button values QX1 to QX5.
  m_page3->setComputer(m_computer.trimmed().toUpper());
  m_page3->setNetz(netz.trimmed());
  m_page2->setProxy(IniFile(zeboIni()).getString(QStringLiteral("Zebo_PC"), QStringLiteral("Proxy")));
  // Only a stored 1 counts as checked; any other value or a missing key leaves the box clear.
  m_page2->setCheckUpdate(vuzire.getInt(kSetup, QStringLiteral("CheckUpdate")) == 1);
  m_page2->setCheckRss(vuzire.getInt(kSetup, QStringLiteral("CheckRSS")) == 1);
  setHighlight(*m_tabs, u"TABCONTROL1_PAGE1", true);
}

void Setup::tabSelectionChanging(const gui::ControlEvent& event) {
  if (event.control == m_tabs && !event.item.isEmpty()) setHighlight(*m_tabs, event.item, false);
}

void Setup::tabSelect(const gui::ControlEvent& event) {
  if (event.control == m_tabs && !event.item.isEmpty()) setHighlight(*m_tabs, event.item, true);
}

void Setup::pshHilfe() { m_help->show(QStringLiteral("Setup")); }

void Setup::pshOk() {
  const Value screen = m_page1->bildschirm();
  const Value backup = m_page1->backup();
  const QString laenge = m_page1->laenge();
  const QString titel = m_page1->zusatztitel();
  const Value computer = m_page3->computer();
  // No selected button keeps the name read at opening.
  QString station = computer.isNil() ? m_computer : computer.toString();
  QString netz = m_page3->netz().toString();
  if (netz.trimmed().isEmpty()) netz = QStringLiteral("1");
  const int length = profileInt(laenge);

  // The subjects are rewritten under the table's file lock, taken before anything is written:
  // another workstation working on them keeps the dialog open with nothing saved.
  std::unique_ptr<db::DbServer> subjects;
  // Only a changed length touches the subject table; subjects stays null otherwise, which also
  // skips the rewrite below.
  if (length != m_lengthAtOpening) {
    subjects = std::make_unique<db::DbServer>(dataDirectory() + QStringLiteral("INV_FACH.DBF"),
                                              db::OpenOptions(db::ShareMode::Shared));
    // An unusable table or a lock held elsewhere returns before any INI key is written.
    if (!subjects->used() || !subjects->fLock()) {
      utlMessageAlert(QStringLiteral("Die Inventar-Fächer werden gerade an einem anderen Arbeitsplatz bearbeitet\r\n"
                                     "oder sind nicht erreichbar. Die neue Nummernlänge kann im Moment\r\n"
                                     "nicht eingetragen werden; es wurde nichts gespeichert."),
                      QStringLiteral("Hinweis"));
      return;
    }
  }

  // A name that a running workstation uses is refused before anything is written.
  if (validStation(station) != validStation(globalText("COMP")) && workstationNameInUse(station)) {
    utlMessageAlert(nameInUseText(validStation(station)), QStringLiteral("Hinweis"));
    return;
  }

  IniFile qxuser(qxuser::dataFile());
  IniFile vuzire(vuzireIni());
  IniFile zebo(zeboIni());
  // Each key is written at once; a write that did not reach the disk is told at the end.
  QString failure;
  const auto write = [&failure](IniFile& file, const QString& section, const QString& key, const QString& value) {
    file.writeString(section, key, value);
    // Only the first failure is kept for the final message; later keys are still written.
    if (file.failed() && failure.isEmpty()) failure = file.fullPath() + QStringLiteral(": ") + file.errorString();
  };
  write(qxuser, qxuser::kNetzbetrieb, qxuser::kNetz, netz);
  write(vuzire, kSetup, QStringLiteral("Computername"), station);
  write(vuzire, kSetup, QStringLiteral("Backup"),
        QString::number(backup.isNil() ? m_backup : qint64(backup.toNumber())));
  write(qxuser, qxuser::kInventar, qxuser::kNummerLaenge, laenge);
  write(vuzire, kSetup, QStringLiteral("Maximized"),
        QString::number(screen.isNil() ? m_maximized : qint64(screen.toNumber())));
  write(vuzire, kSetup, QStringLiteral("Zusatztitel"), titel);

  const QString comp = globalText("COMP");
  // The names are compared as they stand; for the rename both sides go through validStation, so
  // any name outside QX1 to QX5 is taken as QX1.
  if (comp != station) {
    utlMessageAlert(QStringLiteral("Ein Benutzerprotokoll für ") + station +
                        QStringLiteral("\r\nwird erst beim nächsten Programmstart angelegt!"),
                    QStringLiteral("Bitte beachten"));
    const QString oldName = validStation(comp);
    station = validStation(station);
    QString why;
    if (!renameWorkstation(oldName, station, &why) && failure.isEmpty()) failure = why;
  }
  // COMP follows the new name even if the rename failed; that failure is reported at the end.
  setGlobal(Symbol(QStringLiteral("COMP")), station);

  if (subjects) {
    utlMessageInfo(
        QStringLiteral("Neue Nummernlänge für Inventar (=") + laenge.trimmed() + QStringLiteral(") wird eingetragen."),
        QStringLiteral("Hinweis"));
    bool written = true;
    // The loop stops at the first failed field write, and the commit is tried only when every
    // record took the new length.
    for (subjects->goTop(); written && !subjects->eof(); subjects->skip())
      written = subjects->fieldPut(FachRecord::NR_LAENGE, length);
    written = written && subjects->commit();
    if (!written && failure.isEmpty())
      failure =
          QStringLiteral("Die Nummernlänge ließ sich nicht in ") + subjects->fileName() + QStringLiteral(" eintragen.");
    // The lock is released and the table closed whether or not the rewrite succeeded.
    subjects->unlock();
    subjects->close();
  }

  write(vuzire, kSetup, QStringLiteral("checkUpdate"),
        m_page2->checkUpdate() ? QStringLiteral("1") : QStringLiteral("0"));
  // Both boxes are stored as "1" or "0", which the constructor reads back with its == 1 test.
  write(vuzire, kSetup, QStringLiteral("CheckRSS"), m_page2->checkRss() ? QStringLiteral("1") : QStringLiteral("0"));
  // A proxy is kept as host and port: a user name or password typed with it is not stored.
  QString proxy = m_page2->proxy();
  // Strings without '@' are stored as typed; with '@', a string that cannot be parsed is stored
  // empty.
  if (proxy.contains(QLatin1Char('@'))) proxy = proxyHostPort(proxy);
  write(zebo, QStringLiteral("Zebo_PC"), QStringLiteral("Proxy"), proxy);

  // The caption follows at once, also when the extra title was emptied.
  generateGlobals(false);
  // The caption is set only when the owner resolves to a gui::Window.
  if (gui::Window* shell = owner() ? gui::Window::of(owner()) : nullptr) shell->setCaption(globalText("QXTITEL"));
  // After a failure the keys already written stay written, and the dialog stays open.
  if (!failure.isEmpty()) {
    utlMessageStop(QStringLiteral("Die Einstellungen konnten nicht vollständig gespeichert werden:\r\n\r\n") + failure,
                   QStringLiteral("Fehler"));
    return;
  }
  // Reached only when every write, the rename and the table rewrite succeeded.
  endDialog(1);
}

}  // namespace vz
