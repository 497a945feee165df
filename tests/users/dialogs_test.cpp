/*
 * Drives the log-on dialog and the password-change dialog through simulated typing and button
 * presses, and checks which rows and buttons open, which message boxes appear and what each dialog
 * returns. The fixture installs a scripted UI service that records every message box instead of
 * showing it, and texts() reads their texts back in order. SetUp clears the global store and puts
 * a verifier for "Geheim1" into CWP. It also saves the iteration count, which TearDown writes
 * back. Modal runs go through test::runModal, whose callback types into the open dialog.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "controls/slestandard.h"
#include "platform/gui/dialogwindow.h"
#include "core/globalstore.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "support/testsupport.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

using namespace vz;

namespace {

// Replaces a field's whole content with the text as real key presses, so the dialog's change
// handlers run as they would for a user. A missing or disabled field fails here, so a test cannot
// type into a row the dialog keeps closed. An ASSERT in this helper ends only the helper, not the
// calling test.
void type(gui::DialogWindow& d, const char* name, const QString& text) {
  auto* edit = d.control<gui::SingleLineEdit>(QString::fromLatin1(name));
  ASSERT_NE(edit, nullptr) << name;
  ASSERT_TRUE(edit->isEnabled()) << name;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}
// Looks the control up by name in the dialog. Used to follow which rows and buttons open as typing
// goes on.
bool enabled(gui::DialogWindow& d, const char* name) {
  return d.control(QString::fromLatin1(name))->asWidget()->isEnabled();
}
QString text(gui::DialogWindow& d, const char* name) { return d.control(QString::fromLatin1(name))->text(); }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    axitGlobal();
    // Saved so that TearDown can restore whatever a test sets through setIterations.
    m_iterations = PasswordStore::iterations();
    // The stored password "Geheim1", as the start holds it.
    setGlobal(Symbol("CWP"), PasswordStore::makeVerifier("Geheim1", PasswordStore::kMinIterations));
  }
  void TearDown() override {
    PasswordStore::setIterations(m_iterations);
    axitGlobal();
  }
  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.text;
    return out;
  }

  ScriptedUiService m_ui;
  // Members are built in the order they are declared, so m_ui exists before the guard installs it
  // and is destroyed after the guard.
  UiServiceGuard m_guard{&m_ui};
  int m_iterations = 0;
};

}  // namespace

// Each row opens only once the row before it holds non-blank text. The window has no close button
// in its title bar.
TEST_F(Dialogs, LoginRowsOpenAsTheUserTypes) {
  DlgPasswort d(nullptr);
  d.show();
  EXPECT_FALSE(enabled(d, "SLEPASSWORT"));
  EXPECT_FALSE(enabled(d, "TXTPASSWORT"));
  EXPECT_FALSE(enabled(d, "PSHOK"));
  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);

  type(d, "SLEBENUTZER", "   ");  // blanks only count as empty
  EXPECT_FALSE(enabled(d, "SLEPASSWORT"));
  type(d, "SLEBENUTZER", "Anna");
  EXPECT_TRUE(enabled(d, "SLEPASSWORT"));
  EXPECT_FALSE(enabled(d, "PSHOK"));
  type(d, "SLEPASSWORT", "x");
  EXPECT_TRUE(enabled(d, "PSHOK"));
  // Emptying the name closes the password row again but keeps what it holds.
  d.control<gui::SingleLineEdit>(u"SLEBENUTZER")->clear();
  EXPECT_FALSE(enabled(d, "SLEPASSWORT"));
  EXPECT_FALSE(enabled(d, "PSHOK"));
  EXPECT_EQ(d.passwort(), "x");
  EXPECT_EQ(d.control<gui::SingleLineEdit>(u"SLEBENUTZER")->maxLength(), 15);
  EXPECT_EQ(d.control<gui::SingleLineEdit>(u"SLEPASSWORT")->maxLength(), 10);
}

// Enter in the password row counts as one attempt. A wrong attempt shows a numbered box, empties
// the password and keeps the name. The third wrong attempt ends the dialog with result 2. The
// third case makes two wrong tries and then the right one, so it shows two boxes and returns 1.
TEST_F(Dialogs, LoginThreeAttempts) {
  struct Case {
    QStringList typed;
    int result;
    QStringList boxes;
  } cases[] = {
      {{"Geheim1"}, 1, {}},
      {{"Geheim1   "}, 1, {}},  // trailing blanks do not count
      {{"geheim1", " Geheim1", "Geheim1"},
       1,
       {"Das Passwort ist fehlerhaft.\r\n1. Versuch...", "Das Passwort ist fehlerhaft.\r\n2. Versuch..."}},
      {{"a", "b", "c"},
       2,
       {"Das Passwort ist fehlerhaft.\r\n1. Versuch...", "Das Passwort ist fehlerhaft.\r\n2. Versuch...",
        "Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\nDas Programm wird beendet..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.join('|').toStdString());
    m_ui.clear();
    DlgPasswort d(nullptr);
    d.setCheck(checkPasswort);
    d.setCheck({});  // an empty check changes nothing
    const int result = test::runModal(d, [&] {
      type(d, "SLEBENUTZER", "Anna");
      for (const QString& password : c.typed) {
        // After an accepted password the dialog has closed, so the remaining entries of the case
        // are not typed.
        if (!d.isVisible()) break;
        type(d, "SLEPASSWORT", password);
        QTest::keyClick(d.control(u"SLEPASSWORT")->asWidget(), Qt::Key_Return);  // Enter acts as "Ok"
        if (d.isVisible()) {
          EXPECT_EQ(d.passwort(), "");  // emptied for the next try
          EXPECT_FALSE(enabled(d, "PSHOK"));
          EXPECT_EQ(d.benutzer(), "Anna");
        }
      }
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(texts(), c.boxes);
    for (const MessageRequest& m : m_ui.messages()) EXPECT_EQ(m.caption, "Passwort-Eingabe");
  }
}

// Every password field is the standard edit field, masked, keeping the blanks typed (the user
// name field loses them when it gets the focus again).
TEST_F(Dialogs, PasswordFieldsAreMaskedAndTakeTheTextAsTyped) {
  DlgPasswort login(nullptr);
  DlgPwNeu change(nullptr);
  const std::pair<gui::DialogWindow*, const char*> fields[] = {
      {&login, "SLEPASSWORT"}, {&change, "SLEPWALT"}, {&change, "SLEPWNEU"}, {&change, "SLEPWNEU2"}};
  for (const auto& [dialog, name] : fields) {
    SCOPED_TRACE(name);
    auto* field = qobject_cast<SleStandard*>(dialog->control(QString::fromLatin1(name))->asWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  }
  login.show();
  login.activateWindow();
  QApplication::processEvents();
  type(login, "SLEBENUTZER", " Anna ");
  type(login, "SLEPASSWORT", " Geheim1 ");
  // The focus goes back to the name field and then to the password field again. Only the name
  // field's return of focus trims blanks.
  login.control(u"SLEBENUTZER")->asWidget()->setFocus();
  login.control(u"SLEPASSWORT")->asWidget()->setFocus();
  EXPECT_EQ(login.passwort(), " Geheim1 ");
  login.control(u"SLEBENUTZER")->asWidget()->setFocus();
  EXPECT_EQ(login.benutzer(), "Anna");
}

// With no check set, Ok takes any password and closes with result 1.
TEST_F(Dialogs, LoginWithoutCheckAcceptsAnything) {
  DlgPasswort d(nullptr);
  const int result = test::runModal(d, [&] {
    type(d, "SLEBENUTZER", "Anna");
    type(d, "SLEPASSWORT", "irgendwas");
    d.pshOk();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.benutzer(), "Anna");
}

// Whether "&OK" opens for (current, new, repeat).
TEST_F(Dialogs, PasswordChangeOkRule) {
  // The cases show the rule. The new entry needs at least four characters besides its leading and
  // trailing blanks: " ab " fails and "  abcd" passes. The repeat must match the entry exactly,
  // blanks included, so "abcd " against "abcd" fails.
  struct Case {
    const char* current;
    const char* entry;
    const char* repeat;
    bool ok;
  } cases[] = {
      {"x", "abc", "abc", false},
      {"x", "abcd", "abcd", true},
      {"x", " ab ", " ab ", false},
      {"x", "  abcd", "  abcd", true},
      {"x", "abcd ", "abcd", false},
      {"x", "abcd", "abce", false},
      {"x", "abcdefghij", "abcdefghij", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + "|" + c.repeat);
    DlgPwNeu d(nullptr);
    d.show();
    // The new-password row stays closed until a current password has been typed.
    EXPECT_FALSE(enabled(d, "SLEPWNEU"));
    EXPECT_EQ(text(d, "TXT2"), "Neues Passwort?");
    EXPECT_EQ(text(d, "TXT3"), "2. Eingabe");
    type(d, "SLEPWALT", c.current);
    EXPECT_EQ(text(d, "TXT2"), "Neues Passwort?");
    type(d, "SLEPWNEU", c.entry);
    EXPECT_FALSE(enabled(d, "SLEPWALT"));  // the current password is fixed once the new one is typed
    type(d, "SLEPWNEU2", c.repeat);
    EXPECT_EQ(enabled(d, "PSHOK"), c.ok);
    if (c.ok) {
      EXPECT_EQ(text(d, "TXT3"), "2. Eingabe");
    }
    // Emptying an entry closes "&OK" again.
    d.control<gui::SingleLineEdit>(u"SLEPWNEU2")->clear();
    EXPECT_FALSE(enabled(d, "PSHOK"));
  }
}

// The current password is checked at "&OK" only, so typing tells nothing about its length.
TEST_F(Dialogs, PasswordChangeChecksTheCurrentPasswordWhenConfirmed) {
  DlgPwNeu d(nullptr);
  int result = test::runModal(d, [&] {
    // Typing a wrong current password shows no box at once. The dialog judges it only when Ok is
    // pressed.
    type(d, "SLEPWALT", "Falsch1");  // as long as the stored one
    EXPECT_TRUE(m_ui.messages().empty());
    type(d, "SLEPWNEU", "Neu12");
    type(d, "SLEPWNEU2", "Neu12");
    ASSERT_TRUE(enabled(d, "PSHOK"));
    d.pshOk();
    // A wrong current password keeps the dialog open and counts as the first attempt.
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(texts(), QStringList{"Das Passwort ist fehlerhaft.\r\n1. Versuch..."});
    EXPECT_EQ(m_ui.messages()[0].caption, "Passwort ändern");
    // The first row is open and empty again; the new entries stay.
    EXPECT_TRUE(enabled(d, "SLEPWALT"));
    EXPECT_EQ(text(d, "SLEPWALT"), "");
    EXPECT_FALSE(enabled(d, "PSHOK"));
    type(d, "SLEPWALT", "Geheim1");
    d.pshOk();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.passwort(), "Neu12");

  m_ui.clear();
  DlgPwNeu third(nullptr);
  result = test::runModal(third, [&] {
    type(third, "SLEPWALT", "a");
    type(third, "SLEPWNEU", "Neu12");
    type(third, "SLEPWNEU2", "Neu12");
    // Each failed Ok empties the current-password row, so it is typed again before the next try.
    // The passwords a, b and c make the three failures that end the dialog with result 2.
    for (const char* wrong : {"b", "c"}) {
      third.pshOk();
      type(third, "SLEPWALT", wrong);
    }
    third.pshOk();
  });
  EXPECT_EQ(result, 2);
  ASSERT_EQ(m_ui.messages().size(), 3u);
  EXPECT_EQ(m_ui.messages()[2].icon, MsgIcon::Stop);
  EXPECT_EQ(m_ui.messages()[2].text,
            "Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\nDas Passwort bleibt unverändert.");
}

TEST_F(Dialogs, FirstPasswordAsksForTheNewOneOnly) {
  // Mode::First hides the current-password row, so no existing password is checked and no box
  // appears.
  DlgPwNeu d(nullptr, DlgPwNeu::Mode::First);
  const int result = test::runModal(d, [&] {
    EXPECT_TRUE(d.control(u"SLEPWALT")->asWidget()->isHidden());
    // Each row says what it is for before anything is typed.
    EXPECT_EQ(text(d, "TXT2"), "Neues Passwort?");
    EXPECT_EQ(text(d, "TXT3"), "2. Eingabe");
    type(d, "SLEPWNEU", "Start1");
    type(d, "SLEPWNEU2", "Start1");
    d.pshOk();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.passwort(), "Start1");
  EXPECT_TRUE(m_ui.messages().empty());
}

// The menu command: the dialog, the question, the store, and the new password in force at once.
TEST_F(Dialogs, PasswordChangeCommand) {
  // A real store in a temporary data directory, loaded as at start, so that the command's writes
  // can be read back from the file.
  QTemporaryDir dir;
  setGlobal(Symbol("CDATPFAD"), dir.path() + "/");
  PasswordStore::setIterations(PasswordStore::kMinIterations);
  ASSERT_TRUE(PasswordStore(dir.path() + "/").store("Geheim1", nullptr));
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);

  // Builds a runner for the dialog the command opens. It types the current, new and repeated
  // password, presses Ok and returns the modal result. The inner lambda copies the two pointers
  // because it runs after change() has returned.
  const auto change = [&](const char* current, const char* next) {
    return [=](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgPwNeu&>(dialog);
      return test::runModal(d, [&d, current, next] {
        type(d, "SLEPWALT", current);
        type(d, "SLEPWNEU", next);
        type(d, "SLEPWNEU2", next);
        d.pshOk();
      });
    };
  };
  {
    const gui::DialogRunnerGuard runner(change("Geheim1", "Anders2"));
    // Answering No to the question leaves the stored password as it was.
    m_ui.answer(MsgAnswer::No);
    neuPasswortCommand(nullptr);
    EXPECT_EQ(texts(),
              QStringList({"Soll dieses Passwort in VU-ZIRE eingetragen werden?", "Passworteintrag erfolgte NICHT!"}));
    EXPECT_TRUE(checkPasswort("", "Geheim1"));
  }
  m_ui.clear();
  {
    const gui::DialogRunnerGuard runner(change("Geheim1", "Anders2"));
    m_ui.answer(MsgAnswer::Yes);
    neuPasswortCommand(nullptr);
    EXPECT_EQ(texts().last(), "Neues Passwort wurde eingetragen!");
    EXPECT_TRUE(checkPasswort("", "Anders2"));
    EXPECT_FALSE(checkPasswort("", "Geheim1"));
  }
  // The next change already checks against the new password, and so does the next start.
  m_ui.clear();
  {
    const gui::DialogRunnerGuard runner(change("Anders2", "Drittes3"));
    m_ui.answer(MsgAnswer::Yes);
    neuPasswortCommand(nullptr);
    EXPECT_EQ(texts().last(), "Neues Passwort wurde eingetragen!");
  }
  // Clearing the globals and loading again stands for a new start, so the password can only come
  // from the stored file.
  axitGlobal();
  setGlobal(Symbol("CDATPFAD"), dir.path() + "/");
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  EXPECT_TRUE(checkPasswort("", "Drittes3"));
  // The stored file holds the new password only in a form that does not contain its text.
  EXPECT_FALSE(test::readFile(dir.path() + "/Passwort.ini").contains("Drittes"));
}
