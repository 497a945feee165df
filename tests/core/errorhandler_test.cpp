/*
 * Tests the error handler from end to end. raiseError and myDefError take ErrorInfo records, and a
 * dialog request and the button chosen there decide the ErrorOutcome. Entries are appended to the
 * error log in the data directory, and the call trace built by VZ_TRACE_AS and VZ_TRACE_LINE is
 * shown alongside. HandlerFixture installs the handler with a scripted dialog and a counting beep,
 * and TearDown puts every hook back. In the scripted choices, 1 means ignore, 2 retry and 3 abort.
 * The last test starts five child runs of this binary that append to one log at the same time.
 */
#include <gtest/gtest.h>

#include <QSysInfo>

#include <QFileInfo>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/calltrace.h"
#include "core/errorhandler.h"
#include "core/globalstore.h"
#include "platform/base/codepage.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

// A long data path in a directory that does not exist, so the golden test's log has to go to the
// current directory instead.
const QString kLongDataPath = QStringLiteral(
    "/nicht-vorhanden/vuzire/schulen/gymnasium-am-stadtpark/verwaltung/etat-und-inventar/daten-2024-2025/");

// Fills the globals that describe the program and its data directory. Callers pass the path with a
// trailing slash.
void setProgramFacts(const QString& dataPath) {
  setGlobal(Symbol("QXPRGNAME"), QStringLiteral("VU-ZIRE"));
  setGlobal(Symbol("QXVERSION"), QStringLiteral("4.0.0"));
  setGlobal(Symbol("ERSTELLUNGSDATUM"), QStringLiteral("01.09.2024"));
  setGlobal(Symbol("QXEXE"), QStringLiteral("vuzire"));
  setGlobal(Symbol("CPRGPFAD"), QStringLiteral("/opt/vuzire/"));
  setGlobal(Symbol("CDATPFAD"), dataPath);
}

// The handler installed, a recording dialog, beep silenced; everything put back afterwards.
class HandlerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.isValid());
    // The data path is a fresh temporary directory, so each test starts without a log.
    setProgramFacts(m_tmp.path() + QLatin1Char('/'));
    m_previousDbHandler = db::errorHandler();
    m_previousCallback = installErrorHandler();
    // The scripted dialog records each request and answers with the next queued choice. When the
    // queue is empty it answers 3, which aborts.
    m_previousDialog = setErrorDialog([this](const ErrorDialogRequest& r) {
      requests.push_back(r);
      const int choice = choices.empty() ? 3 : choices.front();
      if (!choices.empty()) choices.erase(choices.begin());
      return choice;
    });
    // netErr is a process-wide flag. Clearing it here keeps an earlier test's state from leaking
    // in.
    db::setNetErr(false);
    m_previousBeep = setBeepFunction([this] { ++beeps; });
  }
  // Every hook taken in SetUp is restored, and logging is switched back on because one test turns
  // it off.
  void TearDown() override {
    setErrorCallback(m_previousCallback);
    db::setErrorHandler(m_previousDbHandler);
    setErrorDialog(m_previousDialog);
    setBeepFunction(m_previousBeep);
    setErrorLog(true);
  }
  QString logPath() const { return m_tmp.filePath(QString::fromLatin1(kErrorLogName)); }
  // A missing file reads as empty, so a test can compare the log before and after without creating
  // it.
  QByteArray log() const { return QFile::exists(logPath()) ? test::readFile(logPath()) : QByteArray(); }

  QTemporaryDir m_tmp;
  std::vector<ErrorDialogRequest> requests;
  std::vector<int> choices;
  int beeps = 0;

 private:
  ErrorCallback m_previousCallback;
  ErrorDialogFunction m_previousDialog;
  db::ErrorHandler m_previousDbHandler;
  BeepFunction m_previousBeep;
};

// A locked-file open failure on a table that allows both default and retry. The file name carries
// blanks on both sides.
ErrorInfo openError() {
  ErrorInfo e;
  e.genCode = gencode::kOpen;
  e.osCode = oscode::kLockViolation;
  e.subSystem = QStringLiteral("DBFCDX");
  e.subCode = 1001;
  e.subCodeText = QStringLiteral("Datei gesperrt");
  e.operation = QStringLiteral("OPEN");
  e.funcSym = QStringLiteral("DBSERVER:INIT");
  e.fileName = QStringLiteral(" /daten/schule/ETAT1.DBF ");
  e.arg = QStringLiteral("ETAT1");
  e.argType = typecode::kString;
  e.argTypeReq = typecode::kString;
  e.argNum = 1;
  e.description = QStringLiteral("Datei ist gesperrt");
  e.canDefault = true;
  e.canRetry = true;
  return e;
}

// A table open that retries as long as the handler asks for it.
bool openTable(const ErrorInfo& failure) {
  VZ_TRACE_AS("DBSERVER:INIT");
  for (;;) {
    // A fresh copy is taken on each pass because the handler can change the record; one test sees
    // it clear canRetry. Any action other than Retry ends the loop with false.
    ErrorInfo e = failure;
    // Stores the current line for this level. The log shows it as (Zeile: n).
    VZ_TRACE_LINE();
    if (raiseError(e).action != ErrorAction::Retry) return false;
  }
}

bool postInit(const ErrorInfo& failure) {
  // A second trace level, so the dialog's call stack holds two entries.
  VZ_TRACE_AS("DTAETAT:POSTINIT");
  return openTable(failure);
}

// The variable facts of a log replaced by the placeholders of the golden file.
QByteArray masked(QByteArray log) {
  QString text = QString::fromUtf8(log);
  // The error counter, date and time, operating system, processor, program file, memory and traced
  // (Zeile: n) values change from run to run and from machine to machine. Each becomes a fixed
  // placeholder before the comparison with the golden file. Every pattern ends in CRLF, so it
  // matches only a whole line.
  const std::pair<const char*, const char*> rules[] = {
      {R"(Fehler :\d+\r\n)", "Fehler :#\r\n"},
      {R"(Datum: \d\d\.\d\d\.\d{4}  Uhrzeit: \d\d:\d\d:\d\d\r\n)", "Datum: DD.MM.YYYY  Uhrzeit: hh:mm:ss\r\n"},
      {R"(Betriebssystem: [^\r\n]+\r\n)", "Betriebssystem: #\r\n"},
      {R"(Prozessortyp: [^\r\n]+\r\n)", "Prozessortyp: #\r\n"},
      {R"(Programmdatei: [^\r\n]+\r\n)", "Programmdatei: #\r\n"},
      {R"(Arbeitsspeicher: \d+ MB / \d+ MB\r\n)", "Arbeitsspeicher: # MB / # MB\r\n"},
      {R"(\(Zeile: [1-9]\d*\)\r\n)", "(Zeile: #)\r\n"},
  };
  for (const auto& [pattern, replacement] : rules)
    text.replace(QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(replacement));
  return text.toUtf8();
}

}  // namespace

TEST_F(HandlerFixture, LogEntryMatchesTheGoldenLayout) {
  // The data directory does not exist: the log goes to the current directory.
  setProgramFacts(kLongDataPath);
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(m_tmp.path()));
  // errorCount is a running total for the whole process, so the test checks against the value it
  // had before.
  const long count = errorCount();
  choices = {2, 1};  // retry, then ignore

  // The retry sends openTable round once more, then ignore ends it with false. That gives two
  // dialogs and two log entries.
  EXPECT_FALSE(postInit(openError()));
  // The working directory is put back before any ASSERT can leave the test early.
  QDir::setCurrent(before);

  EXPECT_EQ(errorCount(), count + 2);
  ASSERT_EQ(requests.size(), 2u);
  // The two levels are DTAETAT:POSTINIT and DBSERVER:INIT inside it.
  EXPECT_EQ(requests[0].callStack.size(), 2);
  const QByteArray written = log();
  // Each entry's head carries the running error number. Both entries are checked, in order.
  const QRegularExpression counts(QStringLiteral("Fehler :(\\d+)\r\n"));
  auto it = counts.globalMatch(QString::fromUtf8(written));
  ASSERT_TRUE(it.hasNext());
  EXPECT_EQ(it.next().captured(1).toLong(), count + 1);
  ASSERT_TRUE(it.hasNext());
  EXPECT_EQ(it.next().captured(1).toLong(), count + 2);
  EXPECT_EQ(masked(written), test::readFile(test::fixture(QStringLiteral("errorlog/entry.golden"))));
}

TEST_F(HandlerFixture, LogLiesInTheDataDirectoryAndOnlyGrows) {
  ErrorInfo e = openError();
  choices = {1};
  // Ignore ends the call, and the entry lands in the temporary data directory set in SetUp.
  myDefError(e);
  const QByteArray first = log();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first.endsWith("\r\n"));
  // The program file and processor that really run, not the names of another system.
  const QString text = QString::fromUtf8(first);
  EXPECT_TRUE(text.contains("Programmdatei: " + QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Prozessortyp: " + QSysInfo::currentCpuArchitecture()));
  choices = {1};
  myDefError(e);
  const QByteArray both = log();
  // The second entry is appended after the first, which stays unchanged byte for byte.
  EXPECT_TRUE(both.startsWith(first));
  // Every entry begins with 60 asterisks followed by "Fehler :".
  EXPECT_EQ(both.count(QByteArray(60, '*') + "Fehler :"), 2);
}

TEST(CallTrace, ListsLevelsInnermostFirstWithTheirCurrentLine) {
  int outerLine = 0, innerLine = 0;
  QStringList stack;
  [&] {
    VZ_TRACE_AS("AUSSEN");
    // Without a VZ_TRACE_LINE, a level reports the line of its own VZ_TRACE_AS.
    outerLine = __LINE__ - 1;
    [&] {
      VZ_TRACE_AS("INNEN");
      VZ_TRACE_LINE();
      // The inner level reports the line of its latest VZ_TRACE_LINE.
      innerLine = __LINE__ - 1;
      stack = callStackList();
    }();
  }();
  EXPECT_EQ(stack, QStringList({QStringLiteral("INNEN (Zeile: %1)").arg(innerLine),
                                QStringLiteral("AUSSEN (Zeile: %1)").arg(outerLine)}));
  // Leaving both lambdas removed both levels again.
  EXPECT_TRUE(callStackList().isEmpty());
  // traceRoutineName drops the return type, the vz:: prefix, the parameters and the qualifiers,
  // but keeps nested namespaces such as db.
  EXPECT_EQ(traceRoutineName("void vz::DtaEtat::pshNeu(int) const"), "DtaEtat::pshNeu");
  EXPECT_EQ(traceRoutineName("std::map<int, int> vz::db::load(const QString&)"), "db::load");
}

TEST(CallTrace, UnwindingAnExceptionPopsTheLevels) {
  try {
    VZ_TRACE_AS("WIRFT");
    throw std::runtime_error("x");
  } catch (const std::exception&) {
  }
  // The level opened inside the try is gone by the time the catch runs.
  EXPECT_TRUE(callStackList().isEmpty());
}

TEST_F(HandlerFixture, OutcomesOfTheHandler) {
  struct Case {
    const char* name;
    std::function<void(ErrorInfo&)> setup;
    int choice;
    bool shown;
    ErrorAction action;
    Value substitute;
  };
  // genCode 21 with osCode 32, and genCode 40, both allowing a default, are handled quietly: no
  // dialog, no log entry, netErr set and the default taken. The same genCode 21 with osCode 33 is
  // shown. Each substitute type yields its own empty value.
  const Case cases[] = {
      {"sharing violation on open",
       [](ErrorInfo& e) { e.genCode = 21, e.osCode = 32, e.canDefault = true; },
       3,
       false,
       ErrorAction::Default,
       {}},
      {"lock failure on append",
       [](ErrorInfo& e) { e.genCode = 40, e.canDefault = true; },
       3,
       false,
       ErrorAction::Default,
       {}},
      {"ignore gives the default",
       [](ErrorInfo& e) { e.genCode = 21, e.osCode = 33, e.canDefault = true; },
       1,
       true,
       ErrorAction::Default,
       {}},
      {"retry", [](ErrorInfo& e) { e.genCode = 24, e.canRetry = true; }, 2, true, ErrorAction::Retry, {}},
      {"substitute text", [](ErrorInfo& e) { e.canSubstitute = true, e.substituteType = typecode::kString; }, 1, true,
       ErrorAction::Substitute, QString()},
      {"substitute number", [](ErrorInfo& e) { e.canSubstitute = true, e.substituteType = typecode::kFloat; }, 1, true,
       ErrorAction::Substitute, 0},
      {"substitute logic", [](ErrorInfo& e) { e.canSubstitute = true, e.substituteType = typecode::kLogic; }, 1, true,
       ErrorAction::Substitute, false},
      {"substitute date", [](ErrorInfo& e) { e.canSubstitute = true, e.substituteType = typecode::kDate; }, 1, true,
       ErrorAction::Substitute, Date()},
      {"substitute pointer", [](ErrorInfo& e) { e.canSubstitute = true, e.substituteType = typecode::kPointer; }, 1,
       true, ErrorAction::Substitute, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorInfo e;
    c.setup(e);
    requests.clear();
    // Reset for every case, because the quiet cases set it.
    db::setNetErr(false);
    choices = {c.choice};
    const QByteArray logBefore = log();
    const ErrorOutcome outcome = myDefError(e);
    EXPECT_EQ(outcome.action, c.action);
    EXPECT_EQ(outcome.substitute, c.substitute);
    EXPECT_EQ(requests.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(db::netErr(), !c.shown);
    // A shown error also writes an entry, while a quiet one leaves the log untouched.
    EXPECT_EQ(log() != logBefore, c.shown);
  }

  // Both the abort button and a choice of 0 abort by throwing ErrorAbort, and the exception
  // carries the original record.
  for (int choice : {3, 0}) {
    SCOPED_TRACE(choice);
    ErrorInfo e;
    e.genCode = 41;
    e.canDefault = true;
    e.canRetry = true;
    choices = {choice};
    try {
      myDefError(e);
      ADD_FAILURE() << "abort must not return";
    } catch (const ErrorAbort& abort) {
      EXPECT_EQ(abort.info().genCode, 41);
    }
  }
}

TEST_F(HandlerFixture, ExpectedFailuresOnlyWhenTheDefaultIsAccepted) {
  ErrorInfo e;
  e.genCode = gencode::kOpen;
  e.osCode = oscode::kSharingViolation;
  // Same codes as the quiet sharing violation, but canDefault stays false.
  choices = {1};
  myDefError(e);  // no default allowed: shown like any other error
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(db::netErr());
}

TEST_F(HandlerFixture, TableErrorsReachTheHandler) {
  const QString table = m_tmp.filePath(QStringLiteral("ETAT3.DBF"));
  // A table with one character field of width 10, opened twice below.
  ASSERT_TRUE(db::DbServer::create(table, {{QStringLiteral("NAME"), QLatin1Char('C'), 10}}));

  // Another workstation holds the table exclusively: the flag, no dialog, no entry.
  db::DbServer holder(table, db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(holder.used());
  const long count = errorCount();
  db::DbServer shared;
  // The shared open fails against the exclusive holder. The error is still counted, even though
  // nothing is shown or logged.
  EXPECT_FALSE(shared.open(table, db::OpenOptions(db::ShareMode::Shared)));
  EXPECT_TRUE(db::netErr());
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(log().isEmpty());
  EXPECT_EQ(errorCount(), count + 1);

  // A missing table is shown and logged; retry tries again, ignore lets the open fail.
  choices = {2, 1};
  db::DbServer missing;
  // Retry and then ignore give two dialogs, each offering retry and ignore, and two log entries.
  EXPECT_FALSE(missing.open(m_tmp.filePath(QStringLiteral("FEHLT.DBF"))));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].retry);
  EXPECT_TRUE(requests[0].ignore);
  // The dialog text names the file without its directory.
  EXPECT_TRUE(requests[0].text.contains(QStringLiteral("Datei: FEHLT.DBF\r\n")));
  EXPECT_EQ(log().count(QByteArray(60, '*') + "Fehler :"), 2);

  // Abort unwinds out of the table layer.
  choices = {3};
  // With abort, the exception passes out through DbServer, and the table stays unopened.
  EXPECT_THROW(missing.open(m_tmp.filePath(QStringLiteral("FEHLT.DBF"))), ErrorAbort);
  EXPECT_FALSE(missing.used());
}

TEST_F(HandlerFixture, OfferedButtonsCaptionAndPrefix) {
  ErrorInfo e;
  e.genCode = 14;
  e.canRetry = true;
  choices = {2};
  myDefError(e);
  ASSERT_EQ(requests.size(), 1u);
  // genCode 14 is offered with abort only. The handler withdraws retry although the record allowed
  // it, and it writes that change back into e.
  EXPECT_FALSE(requests[0].retry);
  EXPECT_FALSE(requests[0].ignore);
  EXPECT_TRUE(requests[0].abort);
  EXPECT_FALSE(e.canRetry);
  EXPECT_EQ(requests[0].caption, "Fehler");
  EXPECT_EQ(beeps, 1);

  ErrorInfo warning;
  // Severity 1 marks a warning: the caption is Warnung and the text starts with "Warnung :".
  warning.severity = 1;
  warning.description = QStringLiteral("Nur ein Hinweis");
  warning.canSubstitute = true;
  choices = {1};
  myDefError(warning);
  EXPECT_EQ(requests[1].caption, "Warnung");
  EXPECT_TRUE(requests[1].ignore);
  EXPECT_TRUE(requests[1].text.startsWith("Warnung :  Nur ein Hinweis\r\n"));

  // A warning that asks for a pointer substitute keeps its caption over an error text.
  warning.substituteType = typecode::kPointer;
  choices = {1};
  myDefError(warning);
  EXPECT_EQ(requests[2].caption, "Warnung");
  EXPECT_TRUE(requests[2].text.startsWith("Fehlermeldung: Nur ein Hinweis\r\n"));
  // Asking for a pointer substitute raises the record's severity to 3. That turns the first text
  // line into Fehlermeldung, while the caption stays Warnung.
  EXPECT_EQ(warning.severity, 3);
}

TEST_F(HandlerFixture, LogSwitchOffWritesNothingButShows) {
  setErrorLog(false);
  ErrorInfo e = openError();
  choices = {1};
  myDefError(e);
  EXPECT_EQ(requests.size(), 1u);
  // With logging off, the log file is never created.
  EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(HandlerFixture, ValueThatIsNoErrorIsWrapped) {
  choices = {3};
  try {
    // A plain value is wrapped as an argument error of DEFERROR, with the value's text as arg, and
    // then goes through the dialog like any other error.
    myDefError(Value(42));
    ADD_FAILURE();
  } catch (const ErrorAbort& abort) {
    EXPECT_EQ(abort.info().genCode, gencode::kArgument);
    EXPECT_EQ(abort.info().funcSym, "DEFERROR");
    EXPECT_EQ(abort.info().arg, "42");
  }
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].text.contains("Funktion: DEFERROR\r\nArgument: 42\r\n"));
}

TEST_F(HandlerFixture, WithoutADialogTheUiServiceAsks) {
  // Without a dialog function, the handler asks through the UI service's message box instead.
  setErrorDialog(nullptr);
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ErrorInfo e;
  e.genCode = 24;
  e.canRetry = true;
  ui.answer(MsgAnswer::Retry);
  EXPECT_EQ(myDefError(e).action, ErrorAction::Retry);
  ASSERT_EQ(ui.messages().size(), 1u);
  // Retry is allowed but ignore is not, yet the message box still shows the abort, retry and
  // ignore buttons.
  EXPECT_EQ(ui.messages()[0].buttons, MsgButtons::AbortRetryIgnore);
  EXPECT_EQ(ui.messages()[0].caption, "Fehler");
  // Ignore was not offered: anything but a real choice aborts.
  ui.answer(MsgAnswer::Ignore);
  EXPECT_THROW(myDefError(e), ErrorAbort);
}

TEST(ErrorFacility, LocalHandlerAndUnhandledErrors) {
  // With no global callback installed, raiseError throws VzError.
  const ErrorCallback saved = setErrorCallback(nullptr);
  ErrorInfo e;
  e.genCode = 24;
  EXPECT_THROW(raiseError(e), VzError);
  {
    // A LocalErrorHandler answers only within its scope. Once the scope ends, the same error
    // throws again.
    LocalErrorHandler local([](ErrorInfo&) { return ErrorOutcome{ErrorAction::Substitute, Value(7)}; });
    EXPECT_EQ(raiseError(e).substitute, Value(7));
  }
  EXPECT_THROW(raiseError(e), VzError);
  setErrorCallback(saved);
}

TEST(ErrorMessage, LinesAndTheirConditions) {
  ErrorInfo none;
  none.genCode = 0;
  none.description = QStringLiteral("Etwas fehlt");
  // For genCode 0, the description fills both the Fehlermeldung line and the Erläuterung line.
  EXPECT_EQ(errorMessage(none), "Fehlermeldung: Etwas fehlt\r\nErläuterung: Etwas fehlt\r\n");

  ErrorInfo blank;
  blank.genCode = 24;
  blank.description = QStringLiteral(" ");  // not exactly empty, but empty for the last line
  blank.subCode = 5;
  blank.subCodeText = QStringLiteral("  ");
  blank.fileName = QStringLiteral("ARCHIV");
  blank.argType = typecode::kString;
  blank.argTypeReq = typecode::kFloat;
  // genCode 24 gives LESEFEHLER. The blank description counts as empty, so the closing Erläuterung
  // line is left out. Pfad appears even with no path, and the string-for-float mismatch adds
  // Erwarteter Typ: Zahl.
  EXPECT_EQ(
      errorMessage(blank),
      "Fehlermeldung: LESEFEHLER\r\n \r\nError Subcode: 5\r\nDatei: ARCHIV\r\nPfad: \r\nErwarteter Typ: Zahl\r\n");
}

// ---------------------------------------------------------------------------------------------
// Five workstations appending at once never interleave their entries.

namespace {
// Each entry is 60 asterisks, a head with its number, and 1500 copies of a letter that belongs to
// one writer, so an interleaved write would break up a run of letters.
QByteArray writerEntry(int writer, int n) {
  return QByteArray(60, '*') + "Fehler :" + QByteArray::number(n) + "\r\n" + QByteArray(1500, char('A' + writer)) +
         "\r\n";
}
}  // namespace

TEST(ErrorLogAppend, WriterProcess) {
  const QString dir = qEnvironmentVariable("VZ_ERRORLOG_WRITER_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as a child of ErrorLogAppend.EntriesNeverInterleave";
  const int writer = qEnvironmentVariableIntValue("VZ_ERRORLOG_WRITER");
  setGlobal(Symbol("CDATPFAD"), dir);
  for (int n = 0; n < 40; ++n) {
    // The log is opened again for every entry, so each append competes with the other processes on
    // both open and write.
    ErrorLogHandle log = openErrorLog();
    ASSERT_TRUE(log.isValid());
    writeErrorLog(log, writerEntry(writer, n));
  }
}

TEST(ErrorLogAppend, EntriesNeverInterleave) {
  QTemporaryDir tmp;
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < 5; ++w) {
    writers.push_back(test::startChildTest(QStringLiteral("ErrorLogAppend.WriterProcess"),
                                           {{QStringLiteral("VZ_ERRORLOG_WRITER_DIR"), tmp.path() + QLatin1Char('/')},
                                            {QStringLiteral("VZ_ERRORLOG_WRITER"), QString::number(w)}}));
  }
  for (auto& p : writers) {
    // Each writer gets up to five minutes to finish.
    ASSERT_TRUE(p->waitForFinished(300000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
  }
  const QByteArray all = test::readFile(tmp.filePath(QString::fromLatin1(kErrorLogName)));
  // No entry body contains an asterisk. Splitting at asterisks and dropping the empty pieces
  // therefore leaves one piece per entry, and putting the 60 asterisks back in front rebuilds the
  // whole entry.
  QList<QByteArray> entries = all.split('*');
  entries.removeAll(QByteArray());
  ASSERT_EQ(entries.size(), 5 * 40);
  std::map<QByteArray, int> seen;
  for (const QByteArray& e : entries) ++seen[QByteArray(60, '*') + e];
  for (int w = 0; w < 5; ++w)
    for (int n = 0; n < 40; ++n) EXPECT_EQ(seen[writerEntry(w, n)], 1) << w << " " << n;
}
