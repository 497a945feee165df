#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/programconstants.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/desk/registry.h"
#include "platform/gui/controls.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/guitest.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/tabcontrol.h"
#include "support/testsupport.h"
#include "users/benutzerinfo.h"
#include "users/hotline.h"
#include "users/setup.h"

using namespace vz;

namespace {

// "SECTION/KEY" → value of every key of a settings file.
QMap<QString, QString> iniKeys(const QString& file) {
  QMap<QString, QString> keys;
  if (!QFile::exists(file)) return keys;
  QString section;
  for (QString line : QString::fromLatin1(test::readFile(file)).split('\n')) {
    line = line.trimmed();
    if (line.startsWith('[') && line.endsWith(']'))
      section = line.mid(1, line.size() - 2).toUpper();
    else if (line.contains('='))
      keys.insert(section + '/' + line.section('=', 0, 0).trimmed().toUpper(), line.section('=', 1));
  }
  return keys;
}

// The keys whose value differs between two readings (added keys included).
QSet<QString> changed(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
  QSet<QString> out;
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!before.contains(it.key()) || before[it.key()] != it.value()) out << it.key();
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key())) out << it.key();
  return out;
}

QList<int> numberLengths(const QString& table) {
  QList<int> out;
  db::DbServer s(table, db::OpenOptions(db::ShareMode::Shared));
  for (s.goTop(); !s.eof(); s.skip()) out << int(s.fieldGet(u"NR_LAENGE").toNumber());
  return out;
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    axitGlobal();
    ASSERT_TRUE(QDir().mkpath(settings()) && QDir().mkpath(data()));
    ASSERT_TRUE(QFile::copy(test::fixture("school/INV_FACH.DBF"), data() + "INV_FACH.DBF"));
    ASSERT_TRUE(QFile::copy(test::fixture("school/INV_FACH.CDX"), data() + "INV_FACH.CDX"));
    QFile::setPermissions(data() + "INV_FACH.DBF", QFile::ReadOwner | QFile::WriteOwner);
    IniFile(settings() + "VUZIRE.INI")
        .writeString("Setup", "Datenverzeichnis", data())
        .writeString("Setup", "Computername", "QX2")
        .writeString("Setup", "Maximized", "1")
        .writeString("Setup", "Backup", "0")
        .writeString("Setup", "Zusatztitel", "Musterschule")
        .writeString("Setup", "CheckUpdate", "0")
        .writeString("Setup", "CheckRSS", "1")
        .writeString("Fenster", "Position", "1 2 3 4")
        .writeString("Update", "Adresse", "https://example.org/");
    IniFile(data() + "QXuser.INI")
        .writeString("Benutzer", "UserZahl", "1")
        .writeString("Benutzer", "QX2", "ANgemeldet")
        .writeString("Benutzer", "QX4", "ABgemeldet")
        .writeString("Inventar", "NummerLaenge", "5")
        .writeString("Netzbetrieb", "Netz", "1");
    IniFile(settings() + "ZEBO_PC.INI").writeString("Zebo_PC", "Proxy", "").writeString("Zebo_PC", "Server", "srv1");
    setGlobal(Symbol("CINIPFAD"), settings());
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("COMP"), "QX2");
    generateGlobals(true);
    setGlobal(Symbol("ETATOPEN"), 2);
    m_owner.setWindowTitle(globalText("QXTITEL"));
  }
  void TearDown() override { axitGlobal(); }

  QString settings() const { return m_dir.path() + "/001/"; }
  QString data() const { return m_dir.path() + "/001/Daten/"; }
  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.caption + ": " + m.text;
    return out;
  }
  QMap<QString, QString> allKeys() const {
    QMap<QString, QString> all;
    for (const char* f : {"VUZIRE.INI", "ZEBO_PC.INI"})
      for (auto [k, v] : iniKeys(settings() + f).asKeyValueRange()) all.insert(QString(f) + ':' + k, v);
    for (auto [k, v] : iniKeys(data() + "QXuser.INI").asKeyValueRange()) all.insert("QXuser.INI:" + k, v);
    return all;
  }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
  gui::FormWindow m_owner{nullptr};
};

}  // namespace

TEST_F(Settings, OpensWithTheStoredValues) {
  vz::Setup d(&m_owner);
  EXPECT_EQ(d.tabs()->tabCount(), 3);
  EXPECT_EQ(d.tabs()->selectedTab(), "TABCONTROL1_PAGE1");
  EXPECT_TRUE(d.tabs()->isTabHighlighted(0));
  EXPECT_EQ(d.tabs()->tabText(u"TABCONTROL1_PAGE3"), "Netzbetrieb");
  EXPECT_EQ(d.page1()->bildschirm(), Value(1));
  EXPECT_EQ(d.page1()->backup(), Value(0));
  EXPECT_EQ(d.page1()->laenge(), "5");
  EXPECT_EQ(d.page1()->zusatztitel(), "Musterschule");
  EXPECT_FALSE(d.page2()->checkUpdate());
  EXPECT_TRUE(d.page2()->checkRss());
  EXPECT_EQ(d.page3()->computer(), Value("QX2"));
  EXPECT_EQ(d.page3()->netz(), Value("1"));

  // The tab being left loses its highlight, the new one gets it.
  d.tabs()->setCurrentIndex(2);
  EXPECT_FALSE(d.tabs()->isTabHighlighted(0));
  EXPECT_TRUE(d.tabs()->isTabHighlighted(2));

  // The length field takes two digits and nothing else.
  auto* len = d.page1()->control<gui::SingleLineEdit>(u"SLELEN");
  len->clear();
  len->setFocus();
  QTest::keyClicks(len, "a1-23");
  EXPECT_EQ(len->text(), "12");
  d.pshHilfe();
  EXPECT_TRUE(d.helpDisplay()->shownPage().toString().endsWith("setup.html"));
  d.helpDisplay()->close();
  EXPECT_EQ(d.page1()->control<gui::SingleLineEdit>(u"SLEZUSATZTITEL")->maxLength(), 30);
}

TEST_F(Settings, OkWritesExactlyTheNamedKeysAndTheCaptionFollowsAtOnce) {
  IniFile(settings() + "VUZIRE.INI").writeString("Setup", "Schulort", " Reutlingen ");
  const QMap<QString, QString> before = allKeys();
  EXPECT_EQ(globalText("CNS"), "Musterschule");
  const QByteArray kinds = test::readFile(data() + "INV_FACH.CDX");
  vz::Setup d(&m_owner);
  d.page1()->setBildschirm(0);
  d.page1()->setBackup(1);
  d.page1()->setLaenge("6");
  d.page1()->setZusatztitel("Realschule Nord");
  d.page2()->setCheckUpdate(true);
  d.page2()->setCheckRss(false);
  d.page2()->setProxy("proxy.schule.local:3128");
  d.page3()->setComputer("QX4");
  d.page3()->setNetz("0");
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);

  EXPECT_EQ(changed(before, allKeys()),
            QSet<QString>({"VUZIRE.INI:SETUP/MAXIMIZED", "VUZIRE.INI:SETUP/BACKUP", "VUZIRE.INI:SETUP/ZUSATZTITEL",
                           "VUZIRE.INI:SETUP/CHECKUPDATE", "VUZIRE.INI:SETUP/CHECKRSS", "VUZIRE.INI:SETUP/COMPUTERNAME",
                           "ZEBO_PC.INI:ZEBO_PC/PROXY", "QXuser.INI:INVENTAR/NUMMERLAENGE",
                           "QXuser.INI:NETZBETRIEB/NETZ", "QXuser.INI:BENUTZER/QX2", "QXuser.INI:BENUTZER/QX4",
                           // the lock file the moved mark was made under, for other starts to judge it
                           "QXuser.INI:BENUTZER/SPERRDATEIQX4"}));
  const QMap<QString, QString> after = allKeys();
  EXPECT_EQ(after["VUZIRE.INI:SETUP/MAXIMIZED"], "0");
  EXPECT_EQ(after["VUZIRE.INI:SETUP/BACKUP"], "1");
  EXPECT_EQ(after["VUZIRE.INI:SETUP/CHECKUPDATE"], "1");
  EXPECT_EQ(after["VUZIRE.INI:SETUP/CHECKRSS"], "0");
  EXPECT_EQ(after["VUZIRE.INI:SETUP/COMPUTERNAME"], "QX4");
  EXPECT_EQ(after["ZEBO_PC.INI:ZEBO_PC/PROXY"], "proxy.schule.local:3128");
  EXPECT_EQ(after["QXuser.INI:INVENTAR/NUMMERLAENGE"], "6");
  EXPECT_EQ(after["QXuser.INI:NETZBETRIEB/NETZ"], "0");
  EXPECT_EQ(after["QXuser.INI:BENUTZER/QX2"], "ABgemeldet");
  EXPECT_EQ(after["QXuser.INI:BENUTZER/QX4"], "ANgemeldet");
  EXPECT_EQ(after["QXuser.INI:BENUTZER/USERZAHL"], "1");

  EXPECT_EQ(texts(), QStringList({"Bitte beachten: Ein Benutzerprotokoll für QX4\r\nwird erst beim nächsten "
                                  "Programmstart angelegt!",
                                  "Hinweis: Neue Nummernlänge für Inventar (=6) wird eingetragen."}));
  const QList<int> lengths = numberLengths(data() + "INV_FACH.DBF");
  EXPECT_EQ(lengths.size(), 18);
  EXPECT_EQ(lengths.count(6), lengths.size());
  EXPECT_EQ(test::readFile(data() + "INV_FACH.CDX"), kinds);  // no key changed
  EXPECT_EQ(globalText("COMP"), "QX4");
  EXPECT_EQ(getGlobal(Symbol("ETATOPEN")), Value(2));
  EXPECT_EQ(m_owner.windowTitle(), "VU-ZIRE 4.1.006   Realschule Nord");
  // The school's name and place (about box, printouts) follow without a restart.
  EXPECT_EQ(globalText("CNS"), "Realschule Nord");
  EXPECT_EQ(globalText("CSO"), "Reutlingen");

  // A blank extra title takes the caption along at once too.
  vz::Setup again(&m_owner);
  again.page1()->setZusatztitel("");
  EXPECT_EQ(test::runModal(again, [&] { again.pshOk(); }), 1);
  EXPECT_EQ(m_owner.windowTitle(), "VU-ZIRE 4.1.006   ");
  EXPECT_EQ(globalText("QXTITEL"), "VU-ZIRE 4.1.006   ");
}

TEST_F(Settings, CancelWritesNothing) {
  const QByteArray vuzire = test::readFile(settings() + "VUZIRE.INI");
  const QByteArray qxuser = test::readFile(data() + "QXuser.INI");
  const QByteArray zebo = test::readFile(settings() + "ZEBO_PC.INI");
  const QByteArray subjects = test::readFile(data() + "INV_FACH.DBF");
  vz::Setup d(&m_owner);
  d.page1()->setLaenge("7");
  d.page1()->setZusatztitel("anders");
  d.page3()->setComputer("QX5");
  EXPECT_EQ(test::runModal(d, [&] { d.pshCancel(); }), 2);
  EXPECT_EQ(test::readFile(settings() + "VUZIRE.INI"), vuzire);
  EXPECT_EQ(test::readFile(data() + "QXuser.INI"), qxuser);
  EXPECT_EQ(test::readFile(settings() + "ZEBO_PC.INI"), zebo);
  EXPECT_EQ(test::readFile(data() + "INV_FACH.DBF"), subjects);
  EXPECT_EQ(globalText("COMP"), "QX2");
  EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Settings, NumberLength) {
  struct Case {
    const char* typed;
    bool box;
    int stored;  // NR_LAENGE of every subject afterwards
  } cases[] = {
      {"05", false, 5},  // the same number: the subjects stay as they are, the text is written as typed
      {"", true, 0},
      {"12", true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IniFile(data() + "QXuser.INI").writeString("Inventar", "NummerLaenge", "5");
    m_ui.clear();
    vz::Setup d(&m_owner);
    d.page1()->setLaenge(c.typed);
    EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);
    EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Inventar", "NummerLaenge"), c.typed);
    EXPECT_EQ(texts().size(), c.box ? 1 : 0);
    if (c.box) {
      EXPECT_EQ(texts()[0], QString("Hinweis: Neue Nummernlänge für Inventar (=%1) wird eingetragen.").arg(c.typed));
    }
    EXPECT_EQ(numberLengths(data() + "INV_FACH.DBF").count(c.stored), 18);
  }

  // Another workstation holds the subjects: nothing is written and the dialog stays open.
  db::DbServer other(data() + "INV_FACH.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(other.fLock());
  const QByteArray qxuser = test::readFile(data() + "QXuser.INI");
  const QByteArray vuzire = test::readFile(settings() + "VUZIRE.INI");
  m_ui.clear();
  vz::Setup d(&m_owner);
  d.page1()->setLaenge("8");
  d.page1()->setZusatztitel("nicht gespeichert");
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), -1);
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].contains("kann im Moment\r\nnicht eingetragen werden"));
  EXPECT_EQ(test::readFile(data() + "QXuser.INI"), qxuser);
  EXPECT_EQ(test::readFile(settings() + "VUZIRE.INI"), vuzire);
  other.unlock();
}

TEST_F(Settings, UnknownValuesAreKeptAndAMissingNetworkModeMeansNetwork) {
  IniFile(settings() + "VUZIRE.INI").writeString("Setup", "Computername", "QX7").writeString("Setup", "Maximized", "3");
  IniFile(data() + "QXuser.INI").deleteEntry("Netzbetrieb", "Netz");
  setGlobal(Symbol("COMP"), "QX1");
  vz::Setup d(&m_owner);
  EXPECT_TRUE(d.page3()->computer().isNil());
  EXPECT_TRUE(d.page1()->bildschirm().isNil());
  EXPECT_EQ(d.page3()->netz(), Value("1"));
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);
  const IniFile vuzire(settings() + "VUZIRE.INI");
  EXPECT_EQ(vuzire.getString("Setup", "Computername"), "QX7");
  EXPECT_EQ(vuzire.getString("Setup", "Maximized"), "3");
  EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Netzbetrieb", "Netz"), "1");
  // "QX7" counts as QX1 for the marks and COMP.
  EXPECT_EQ(globalText("COMP"), "QX1");
  EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Benutzer", "QX1"), "ANgemeldet");
}

TEST_F(Settings, AWriteThatFailsIsToldAndKeepsTheDialogOpen) {
  // A directory where the proxy file is expected: that write cannot reach the disk.
  ASSERT_TRUE(QFile::remove(settings() + "ZEBO_PC.INI"));
  ASSERT_TRUE(QDir().mkpath(settings() + "ZEBO_PC.INI"));
  vz::Setup d(&m_owner);
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), -1);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Fehler");
  EXPECT_TRUE(m_ui.messages()[0].text.startsWith("Die Einstellungen konnten nicht vollständig gespeichert werden:"));
  EXPECT_TRUE(m_ui.messages()[0].text.contains("ZEBO_PC.INI"));
}

TEST(ProxyHostPort, KeepsHostAndPortOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"proxy:8080", "proxy:8080"},
      {"  10.0.0.1:3128 ", "10.0.0.1:3128"},
      {"http://anna:geheim@proxy.example:3128/", "proxy.example:3128"},
      {"anna:geheim@proxy.example:3128", "proxy.example:3128"},
      {"http=a.example:8080;https=b.example:3128;ftp=c:21", "b.example:3128"},
      {"ftp=c:21;http=a.example:8080", "a.example:8080"},
      {"socks=s:1080", "s:1080"},
      {"proxy", "proxy"},
      {"", ""},
      {"   ", ""},
      {"http://:8080", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(proxyHostPort(c.in), QString(c.out)) << c.in;
}

TEST_F(Settings, ProxyFromTheDesktop) {
  const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  desk::MemoryRegistry registry;
  desk::RegistryBackendGuard guard(&registry);
  registry.createKey(desk::kHkeyCurrentUser, key);
  registry.setValue(desk::kHkeyCurrentUser, key, "ProxyServer",
                    desk::RegValue::sz("http://anna:geheim@proxy.lan:3128"));
  registry.setValue(desk::kHkeyCurrentUser, key, "ProxyEnable", desk::RegValue::number(0));

  vz::Setup d(&m_owner);
  TabControl1_Page2* page = d.page2();
  page->pshIeProxy();  // switched off: no proxy, whatever ProxyServer holds
  EXPECT_EQ(texts(), QStringList{"Info: In den Einstellungen dieses Rechners ist kein Proxy eingetragen."});
  EXPECT_EQ(page->proxy(), "");

  registry.setValue(desk::kHkeyCurrentUser, key, "ProxyEnable", desk::RegValue::number(1));
  m_ui.clear();
  page->pshIeProxy();  // an empty field takes it without asking, without the credentials
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_EQ(page->proxy(), "proxy.lan:3128");

  page->setProxy("alt:8080");
  m_ui.answer(MsgAnswer::No);
  page->pshIeProxy();
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].defaultButton, MsgAnswer::No);
  EXPECT_EQ(page->proxy(), "alt:8080");
  m_ui.answer(MsgAnswer::Yes);
  page->pshIeProxy();
  EXPECT_EQ(page->proxy(), "proxy.lan:3128");

  // Typed with a user name and password, only host and port are stored.
  page->setProxy("anna:geheim@proxy.lan:3128");
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);
  EXPECT_EQ(IniFile(settings() + "ZEBO_PC.INI").getString("Zebo_PC", "Proxy"), "proxy.lan:3128");
  EXPECT_EQ(IniFile(settings() + "ZEBO_PC.INI").getString("Zebo_PC", "Server"), "srv1");
}

TEST_F(Settings, UserInformationCorrectsTheCountWithinOneToFive) {
  struct Case {
    const char* before;  // nullptr: no key
    const char* button;
    const char* after;
    const char* shown;
    const char* box;
  } cases[] = {
      {"3", "PSHMINUS", "2", "2", nullptr},
      {"1", "PSHMINUS", "1", "1", "Hinweis: Benutzerzahl kann nicht auf Null gesetzt werden!"},
      {"0", "PSHMINUS", "0", "0", "Hinweis: Benutzerzahl kann nicht auf Null gesetzt werden!"},
      {"0", "PSHPLUS", "1", "1", nullptr},
      {nullptr, "PSHPLUS", "1", "1", nullptr},
      {"5", "PSHPLUS", "5", "5", "Info: Mehr als 5 Benutzer sind nicht möglich!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "-") + " " + c.button);
    m_ui.clear();
    if (c.before)
      IniFile(data() + "QXuser.INI").writeString("Benutzer", "UserZahl", c.before);
    else
      IniFile(data() + "QXuser.INI").deleteEntry("Benutzer", "UserZahl");
    BenutzerInfo d(&m_owner);
    d.control(QString::fromLatin1(c.button))->asWidget()->setFocus();
    qobject_cast<QPushButton*>(d.control(QString::fromLatin1(c.button))->asWidget())->click();
    EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Benutzer", "UserZahl"), c.after);
    EXPECT_EQ(d.control(u"TXTANZAHL")->text(), c.shown);
    EXPECT_EQ(texts(), c.box ? QStringList{c.box} : QStringList{});
  }

  // Each button works on the file's count, not on the number shown; the states are shown as stored.
  IniFile(data() + "QXuser.INI").writeString("Benutzer", "UserZahl", "2").deleteEntry("Benutzer", "QX4");
  BenutzerInfo d(&m_owner);
  EXPECT_EQ(d.control(u"TXTANZAHL")->text(), "2");
  EXPECT_EQ(d.control(u"TXTQX2")->text(), "ANgemeldet");
  EXPECT_EQ(d.control(u"TXTQX4")->text(), " ");
  IniFile(data() + "QXuser.INI").writeString("Benutzer", "UserZahl", "3");
  d.pshMinus();
  EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Benutzer", "UserZahl"), "2");
  EXPECT_EQ(d.control(u"TXTQX2")->text(), "ANgemeldet");
  d.pshHelp();
  EXPECT_TRUE(d.helpDisplay()->shownPage().toString().endsWith("benutzerinfo.html"));
  d.helpDisplay()->close();
}

TEST_F(Settings, HotlineShowsTheContactSettingsAndInventsNothing) {
  {
    Hotline d(&m_owner);
    EXPECT_EQ(d.caption(), "Hotline-Info");
    EXPECT_EQ(d.control(u"TXT2")->text(), "—");
    EXPECT_EQ(d.control(u"TXT5")->text(), "Per Brief oder per FAX: —");
    EXPECT_EQ(d.control(u"TXT6")->text(), "Hotline-Tel.Nr.: —");
    EXPECT_EQ(d.control(u"TXT9")->text(), "www.quillmar.de");
    EXPECT_EQ(d.control(u"TXT8")->text(), "—");
    EXPECT_EQ(d.control(u"FRM2")->text(), "DORNAVELLIK im Internet");
  }
  IniFile(settings() + "VUZIRE.INI")
      .writeString("Hotline", "Firma", "Schul-IT Süd GmbH")
      .writeString("Hotline", "Strasse", "Hauptstraße 1")
      .writeString("Hotline", "Ort", "72764 Reutlingen")
      .writeString("Hotline", "Fax", "07121 000000")
      .writeString("Hotline", "Telefon", "07121 000001")
      .writeString("Hotline", "Internet2", "www.example.org");
  Hotline d(&m_owner);
  EXPECT_EQ(d.control(u"TXT2")->text(), "Schul-IT Süd GmbH");
  EXPECT_EQ(d.control(u"TXT3")->text(), "Hauptstraße 1");
  EXPECT_EQ(d.control(u"TXT4")->text(), "72764 Reutlingen");
  EXPECT_EQ(d.control(u"TXT5")->text(), "Per Brief oder per FAX: 07121 000000");
  EXPECT_EQ(d.control(u"TXT6")->text(), "Hotline-Tel.Nr.: 07121 000001");
  EXPECT_EQ(d.control(u"TXT8")->text(), "www.example.org");
  d.show();
  QTest::keyClick(&d, Qt::Key_F1);
  EXPECT_TRUE(d.helpDisplay()->shownPage().toString().endsWith("hotline.html"));
  d.helpDisplay()->close();
  qobject_cast<QPushButton*>(d.control(u"PBOK")->asWidget())->click();
  EXPECT_FALSE(d.isVisible());
}
