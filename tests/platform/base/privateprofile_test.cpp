/*
 * Tests a reader and writer of Windows-style INI files against fixtures copied into temporary
 * directories. Section and key lookups ignore case, reading touches nothing on disk, writes change
 * only the lines concerned, and text is stored as Windows-1252 with CRLF line ends. When python3
 * exists, its configparser checks independently what was written. Forked child processes show that
 * writers take turns through a lock file kept beside the INI file, and that a held lock makes a
 * write give up after the timeout. update() runs several reads and changes through ProfileEdit as
 * one locked step.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <map>

#include "platform/base/codepage.h"
#include "platform/base/privateprofile.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

// Hidden entries are listed too, so a leftover lock or temporary file shows up in a comparison;
// sorting by name makes two listings comparable.
QStringList dirEntries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Python's configparser as the independent reader: sections, keys (as spelled) and values decoded
// as cp1252. Empty when python3 is not installed.
std::optional<QJsonObject> readWithConfigParser(const QString& file, bool strict = true) {
  // Inside the script, '=' is the only delimiter so values such as "host:1" are not split at ':',
  // interpolation is off so '%' stays literal, and optionxform = str keeps the keys as spelled.
  // With strict off, configparser accepts duplicate sections and keys instead of raising.
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) return std::nullopt;
  const QString script = QStringLiteral(
                             "import configparser, json, sys\n"
                             "p = configparser.ConfigParser(delimiters=('=',), interpolation=None, strict=%1)\n"
                             "p.optionxform = str\n"
                             "p.read(sys.argv[1], encoding='cp1252')\n"
                             "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n")
                             .arg(strict ? QStringLiteral("True") : QStringLiteral("False"));
  const test::ProgramRun py = test::runProgram(python, {QStringLiteral("-c"), script, file}, 20000);
  if (!py.ok) {
    ADD_FAILURE() << "configparser failed: " << py.errors.toStdString();
    // A failed run gives an empty object rather than nullopt, so the caller's comparison fails
    // instead of skipping the test.
    return QJsonObject();
  }
  return QJsonDocument::fromJson(py.output).object();
}

}  // namespace

TEST(PrivateProfile, ReadsAFileAsTheWindowsFunctionsDo) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/VUZIRE.INI"), tmp, QStringLiteral("VUZIRE.INI"));
  const QByteArray before = test::readFile(path);
  const QStringList entriesBefore = dirEntries(tmp.path());
  // The object is const: every lookup below goes through const methods.
  const PrivateProfile ini(path);

  EXPECT_EQ(ini.readString(u"setup", u"BACKUP"), "1");  // blanks around "=" do not count
  EXPECT_EQ(ini.readString(u"Setup", u"CheckUpdate"), "0");
  // The umlauts and the dash are single Windows-1252 bytes in the fixture and come back as the
  // matching Unicode characters.
  EXPECT_EQ(ini.readString(u"Setup", u"Zusatztitel"), QString::fromUtf8("Grundschule Am Mühlbach – Förderverein"));
  // Backslashes come back literally; values get no escape processing.
  EXPECT_EQ(ini.readString(u"Setup", u"Datenverzeichnis"), "C:\\ProgramData\\QUILLMAR\\VUZire\\001\\Daten\\");
  EXPECT_EQ(ini.readString(u"Journal", u"Position"), "0,3,-1,-1,-1,-1,0,0,800,600");  // first duplicate
  EXPECT_EQ(ini.readString(u"Lieferant", u"position"), "0,1,-1,-1,-1,-1,44,55,844,655");
  // A key present with nothing after "=" gives an empty string, not nullopt, so an empty value
  // stays distinct from a missing one.
  EXPECT_EQ(ini.readString(u"Sicherheitskopie", u"Schuljahr"), "");
  EXPECT_EQ(ini.readString(u"Setup", u"Fehlt"), std::nullopt);
  EXPECT_EQ(ini.readString(u"Leer", u"Position"), std::nullopt);
  EXPECT_EQ(ini.readString(u"Fehlt", u"Position"), std::nullopt);
  // Names keep the file's order and spelling.
  EXPECT_EQ(ini.sectionNames(),
            QStringList({"Programm", "Setup", "Sicherheitskopie", "Etat", "Buchung", "Journal", "Leer", "Lieferant"}));
  EXPECT_EQ(ini.keyNames(u"buchung"), QStringList{"Position"});  // the comment is no key
  EXPECT_EQ(ini.keyNames(u"Journal"), QStringList{"Position"});
  EXPECT_TRUE(ini.keyNames(u"Leer").isEmpty());

  // Reading leaves the directory exactly as it was: no write, no lock file.
  EXPECT_EQ(test::readFile(path), before);
  EXPECT_EQ(dirEntries(tmp.path()), entriesBefore);
  // Reading a missing file gives nullopt and, as the next line checks, does not create it.
  EXPECT_EQ(PrivateProfile(tmp.filePath("fehlt.ini")).readString(u"A", u"B"), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("fehlt.ini")));
}

TEST(PrivateProfile, WritesKeepEveryOtherLineByteForByte) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/VUZIRE.INI"), tmp, QStringLiteral("VUZIRE.INI"));
  const QByteArray original = test::readFile(path);
  // The lock file seen below is named after this lower-case spelling: ".vuzire.ini.lck".
  PrivateProfile ini(tmp.filePath("vuzire.ini"));  // any case of the name finds the file

  struct Step {
    const char* section;
    const char* key;
    QString value;
    QByteArray from, to;  // the expected change of the file's bytes
  } steps[] = {
      {"SETUP", "computername", "QX3", "Computername=QX2\r\n", "Computername=QX3\r\n"},
      {"Journal", "Position", "1,1,-1,-1,-1,-1,1,1,801,601", "Position=0,3,-1,-1,-1,-1,0,0,800,600\r\n",
       "Position=1,1,-1,-1,-1,-1,1,1,801,601\r\n"},
      {"Lieferant", "Position", "x", "  Position  =  0,1,-1,-1,-1,-1,44,55,844,655\r\n", "Position=x\r\n"},
      {"Leer", "Neu", QString::fromUtf8("Größe"), "[Leer]\r\n",
       "[Leer]\r\nNeu=Gr\xF6\xDF"
       "e\r\n"},
      {"Buchung", "Extra", "1", "822,631,\r\n", "822,631,\r\nExtra=1\r\n"},  // before the comment
  };
  QByteArray expected = original;
  for (const auto& s : steps) {
    ASSERT_TRUE(ini.writeString(s.section, s.key, s.value)) << ini.errorString().toStdString();
    // The expected change must match exactly one place in the bytes, otherwise replace() could
    // edit the wrong line.
    ASSERT_EQ(expected.count(s.from), 1) << s.from.toStdString();
    expected.replace(s.from, s.to);
    EXPECT_EQ(test::readFile(path), expected) << "after writing " << s.section << "/" << s.key;
  }
  EXPECT_EQ(ini.readString(u"Leer", u"Neu"), QString::fromUtf8("Größe"));

  // A new section goes at the end after a blank line, with CRLF ends like the rest of the file.
  ASSERT_TRUE(ini.writeString("Neu", "A", "1"));
  expected += "\r\n[Neu]\r\nA=1\r\n";
  EXPECT_EQ(test::readFile(path), expected);
  // The lock file stays after the write; a write leaves no other file behind.
  EXPECT_EQ(dirEntries(tmp.path()), QStringList({".vuzire.ini.lck", "VUZIRE.INI"}));  // no second file

  // Deleting: every line of the key goes, the section stays; a whole section goes with its lines.
  ASSERT_TRUE(ini.deleteEntry("journal", "POSITION"));
  // Both Position lines of [Journal] go, including the one rewritten in step two.
  expected.replace("Position=1,1,-1,-1,-1,-1,1,1,801,601\r\nPosition=0,1,-1,-1,-1,-1,5,5,805,605\r\n", "");
  EXPECT_EQ(test::readFile(path), expected);
  ASSERT_TRUE(ini.deleteSection("buchung"));
  // The comment line after [Buchung]'s keys belongs to the section until the next header, so it is
  // removed too.
  expected.replace(
      "[Buchung]\r\nPosition=0,1,-1,-1,-1,-1,22,31,822,631,\r\nExtra=1\r\n"
      "; doppelter Schl\xFCssel: der erste gilt\r\n",
      "");
  EXPECT_EQ(test::readFile(path), expected);
  // Missing keys and sections change nothing.
  EXPECT_TRUE(ini.deleteEntry("Setup", "Fehlt"));
  EXPECT_TRUE(ini.deleteSection("Fehlt"));
  EXPECT_EQ(test::readFile(path), expected);
}

TEST(PrivateProfile, ConfigParserReadsWhatWeWrite) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("QXuser.INI");
  PrivateProfile ini(path);
  // The std::map writes sections and keys in sorted order. "Formel" carries '=' and ';' inside a
  // value, and "Leer" an empty one, for configparser to read back unchanged.
  const std::map<QString, std::map<QString, QString>> values = {
      {"Benutzer",
       {{"UserZahl", "2"}, {"QX1", "ANgemeldet"}, {"Name", QString::fromUtf8("Jürgen Möller – Sekretariat")}}},
      {"Setup", {{"Datenverzeichnis", "/srv/schule/Daten/"}, {"Formel", "a=b; c"}, {"Leer", ""}}},
      {"Programm", {{"Name", "VU-Zire"}}},
  };
  for (const auto& [section, keys] : values)
    for (const auto& [key, value] : keys) ASSERT_TRUE(ini.writeString(section, key, value));
  ASSERT_TRUE(ini.writeString("benutzer", "userzahl", "3"));  // replaces, keeps the first spelling

  const QByteArray bytes = test::readFile(path);
  // This holds when the file has no LF at all or every LF is the end of a CRLF pair.
  EXPECT_FALSE(bytes.contains("\n") && bytes.count("\n") != bytes.count("\r\n"));
  EXPECT_TRUE(bytes.contains("J\xFCrgen M\xF6ller \x96 Sekretariat"));  // Windows-1252

  const auto parsed = readWithConfigParser(path);
  if (!parsed) GTEST_SKIP() << "python3 is not installed";
  QJsonObject expected;
  for (const auto& [section, keys] : values) {
    QJsonObject s;
    for (const auto& [key, value] : keys) s[key] = key == "UserZahl" ? QStringLiteral("3") : value;
    expected[section] = s;
  }
  EXPECT_EQ(*parsed, expected) << QJsonDocument(*parsed).toJson().toStdString();
}

TEST(PrivateProfile, FixtureStaysReadableByConfigParserAfterAWrite) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/QXuser.INI"), tmp);
  ASSERT_TRUE(PrivateProfile(path).writeString("Benutzer", "QX3", "ANgemeldet"));
  // Strict parsing is off, so duplicates in the fixture do not make configparser fail.
  const auto parsed = readWithConfigParser(path, false);
  if (!parsed) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ((*parsed)["Benutzer"].toObject()["QX3"].toString(), "ANgemeldet");
  EXPECT_EQ((*parsed)["Benutzer"].toObject()["UserZahl"].toString(), "2");
  EXPECT_EQ((*parsed)["Netzbetrieb"].toObject()["Netz"].toString(), "1");
}

TEST(PrivateProfile, UnsafeNamesAndValuesCannotChangeTheFileLayout) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/ZEBO_PC.INI"), tmp);
  PrivateProfile ini(path);
  // Each line break becomes one space, a CRLF pair included: "host:1\r\n[Setup]\nCheckUpdate=1"
  // reads back as "host:1 [Setup] CheckUpdate=1", so no [Setup] section appears.
  ASSERT_TRUE(ini.writeString("Zebo_PC", "Proxy", "host:1\r\n[Setup]\nCheckUpdate=1"));
  EXPECT_EQ(ini.readString(u"Zebo_PC", u"Proxy"), "host:1 [Setup] CheckUpdate=1");
  EXPECT_EQ(ini.sectionNames(), QStringList{"Zebo_PC"});

  const QByteArray before = test::readFile(path);
  // A key with '=', a section with ']' and an empty key are refused before anything is written,
  // and errorString is set.
  EXPECT_FALSE(ini.writeString("Zebo_PC", "a=b", "1"));
  EXPECT_FALSE(ini.writeString("a]b", "x", "1"));
  EXPECT_FALSE(ini.writeString("Zebo_PC", "", "1"));
  EXPECT_FALSE(ini.errorString().isEmpty());
  EXPECT_EQ(test::readFile(path), before);
}

TEST(PrivateProfile, FailedWritesAreReportedAndKeepTheFile) {
  QTemporaryDir tmp;
  PrivateProfile missingDir(tmp.filePath("fehlt/VUZIRE.INI"));
  EXPECT_FALSE(missingDir.writeString("Setup", "Backup", "1"));
  // The box ends in German words, whatever language the C library speaks.
  EXPECT_TRUE(missingDir.errorString().endsWith(QStringLiteral(": Datei oder Verzeichnis nicht gefunden")))
      << missingDir.errorString().toStdString();
  // The missing directory is not created by the failed write.
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("fehlt")));

  // Permissions of the replaced file are kept.
  const QString path = test::copyFixture(QStringLiteral("ini/ZEBO_PC.INI"), tmp);
  // The mode 0640 is set before the write, so finding it afterwards shows the mode carried over to
  // the rewritten file.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(PrivateProfile(path).writeString("Zebo_PC", "Proxy", "x:1"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A read-modify-write of several keys is one step: it sees the file as it stands under the lock,
// writes nothing when it declines, keeps every other line, and a missing file left empty is not
// created.
TEST(PrivateProfile, UpdateIsOneLockedStep) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/QXuser.INI"), tmp);
  PrivateProfile ini(path);
  ASSERT_TRUE(ini.update([](ProfileEdit& edit) {
    EXPECT_TRUE(edit.fileExisted());
    const int n = profileInt(edit.readString(u"benutzer", u"userzahl").value_or(QString()));
    edit.writeString("Benutzer", "UserZahl", QString::number(n + 1));
    edit.writeString("Benutzer", "QX3", "ANgemeldet");
    EXPECT_FALSE(edit.writeString("Benutzer", "a=b", "x"));
    edit.deleteEntry("Benutzer", "Zugang");
    return true;
  }));
  EXPECT_EQ(ini.readString(u"Benutzer", u"UserZahl"), "3");
  EXPECT_EQ(ini.readString(u"Benutzer", u"QX3"), "ANgemeldet");
  EXPECT_EQ(ini.readString(u"Benutzer", u"Zugang"), std::nullopt);
  EXPECT_EQ(ini.readString(u"Inventar", u"NummerLaenge"), "4");

  const QByteArray before = test::readFile(path);
  // Returning false discards the edits, yet update() still reports success: declining is not a
  // failure.
  ASSERT_TRUE(ini.update([](ProfileEdit& edit) {
    edit.writeString("Benutzer", "UserZahl", "9");
    return false;
  }));
  EXPECT_EQ(test::readFile(path), before);

  PrivateProfile fresh(tmp.filePath("neu.ini"));
  // The callback returns true, but nothing was written, so no file appears.
  ASSERT_TRUE(fresh.update([](ProfileEdit& edit) { return !edit.fileExisted(); }));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("neu.ini")));
  ASSERT_TRUE(fresh.update([](ProfileEdit& edit) { return edit.writeString("A", "B", "1\r\n[C]"); }));
  EXPECT_EQ(fresh.readString(u"A", u"B"), "1 [C]");
  EXPECT_EQ(test::readFile(tmp.filePath("neu.ini")), "[A]\r\nB=1 [C]\r\n");

  // Without its directory the file cannot be locked or written, so update() fails before any edit.
  EXPECT_FALSE(PrivateProfile(tmp.filePath("fehlt/x.ini")).update([](ProfileEdit&) { return true; }));
}

TEST(PrivateProfile, ProfileIntReadsTheLeadingNumber) {
  EXPECT_EQ(profileInt(u"12abc"), 12);
  EXPECT_EQ(profileInt(u"-7"), -7);
  EXPECT_EQ(profileInt(u"+3"), 3);
  EXPECT_EQ(profileInt(u""), 0);
  // An overflowing number is clamped to INT_MAX rather than wrapped.
  EXPECT_EQ(profileInt(u"99999999999"), 2147483647);
}

// Several processes write different keys of one shared file at the same time; every write must
// survive (each writer re-reads the file under the lock before changing it).
TEST(PrivateProfile, ConcurrentWritersLoseNothing) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/QXuser.INI"), tmp);
  // Each of the 3 children writes 20 keys, so 60 new keys must all be present at the end.
  constexpr int kWriters = 3, kKeys = 20;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PrivateProfile ini(path);
      bool ok = true;
      // The "&& ok" comes last so writeString runs on every iteration even after a failure; _exit
      // skips gtest's teardown in the forked copy.
      for (int k = 0; k < kKeys; ++k)
        ok = ini.writeString(QStringLiteral("Benutzer"), QStringLiteral("W%1K%2").arg(w).arg(k), QString::number(k)) &&
             ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // One clock covers all children, so the whole wait is bounded at 30 seconds; a stuck child is
  // killed so the test cannot hang.
  QElapsedTimer clock;
  clock.start();
  for (pid_t pid : children) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (clock.elapsed() > 30000) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "writer did not finish";
      }
      ::usleep(2000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const PrivateProfile ini(path);
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ini.readString(u"Benutzer", QStringLiteral("W%1K%2").arg(w).arg(k)), QString::number(k));
  // Keys the writers never touched must survive all 60 rewrites.
  EXPECT_EQ(ini.readString(u"Benutzer", u"UserZahl"), "2");
  EXPECT_EQ(ini.readString(u"Netzbetrieb", u"Netz"), "1");
}

// A write that meets another workstation's lock gives up when its timeout has passed, not
// several timeouts later, and says why.
TEST(PrivateProfile, LockTimeoutHolds) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/QXuser.INI"), tmp);
  // The pipe makes the parent wait until the child reports whether it holds the lock, so the
  // timing starts only once the lock is held.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child locks the lock file the library uses for QXuser.INI, taking the whole file with
    // l_len zero, then sleeps in pause() until it is killed.
    const int fd = ::open(QFile::encodeName(tmp.filePath(".qxuser.ini.lck")).constData(), O_RDWR | O_CREAT, 0666);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    [[maybe_unused]] ssize_t n = ::write(ready[1], locked ? "1" : "0", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  // The timeout is set through a static setter, so the old value is saved and restored before any
  // expectation can end the test.
  const int saved = PrivateProfile::lockTimeout();
  PrivateProfile::setLockTimeout(1000);
  const QByteArray before = test::readFile(path);
  QElapsedTimer clock;
  clock.start();
  PrivateProfile ini(path);
  const bool written = ini.writeString("Benutzer", "QX1", "ANgemeldet");
  const qint64 took = clock.elapsed();
  PrivateProfile::setLockTimeout(saved);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_FALSE(written);
  EXPECT_TRUE(ini.errorString().contains("gesperrt")) << ini.errorString().toStdString();
  EXPECT_GE(took, 1000);
  // With a 1000 ms timeout the write must take at least 1000 ms and under 1900 ms.
  EXPECT_LT(took, 1900);  // one timeout and room for a busy machine, not two
  EXPECT_EQ(test::readFile(path), before);
}
