/*
 * Tests the update wizard DlgInetUpdate, the hand-over at the next start, and the title widget.
 * WizardTest publishes a three-file update signed with the suite key. Tests serve it, press Next
 * and Cancel, and check the step, texts, boxes and update directory. Files are fetched into a
 * .staging folder and moved into the update directory only after all have been checked, so any
 * failure leaves no version.inf. updateHandOver checks the stored update against the manifest
 * again before starting the configured Installationsbefehl.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>

#include "platform/gui/controls.h"
#include "update/dlginetupdate.h"
#include "update/mlwizardtitle.h"
#include "update/updatehandover.h"
#include "updatetest.h"

namespace vz {
namespace {

class WizardTest : public test::UpdateEnv {
 protected:
  void SetUp() override {
    UpdateEnv::SetUp();
    // The sizes 1024, 2048 and 1536 add up to 4608 bytes, which step 2 reports as ca. 4 kByte.
    update.files = {{QStringLiteral("a.bin"), QByteArray(1024, 'a')},
                    {QStringLiteral("b.bin"), QByteArray(2048, 'b')},
                    {QStringLiteral("c.bin"), QByteArray(1536, 'c')}};
    // Fills served with the three files plus version.inf, filelist.inf, manifest.inf and
    // manifest.sig.
    update.sign(*key);
  }
  // Builds the dialog directly so tests can press its buttons without a modal loop; the settings
  // come from the ini the fixture wrote.
  std::unique_ptr<DlgInetUpdate> wizard() const {
    auto w = std::make_unique<DlgInetUpdate>(nullptr);
    w->setCUpdatePath(updateDir);
    w->setCVersion(QStringLiteral("4.1.006"));
    w->setSettings(UpdateSettings::current());
    return w;
  }
  bool inUpdateDir(const QString& name) const { return QFile::exists(updateDir + name); }

  test::PublishedUpdate update;
};

TEST_F(WizardTest, GoodUpdateIsStagedCheckedAndHandedOver) {
  // The command is split at blanks, and hand-over appends the update directory as the last
  // argument.
  setting(QStringLiteral("Installationsbefehl"), QStringLiteral("/usr/bin/test-installer --quiet"));
  serve(update.served);
  // A leftover file that must be gone once the new update is placed.
  test::writeFile(updateDir + QStringLiteral("old.pck"), "x");
  auto w = wizard();
  // The first Next connects, fetches and verifies the description, then shows step 2 with the
  // version text.
  w->pshNext();
  ASSERT_EQ(w->stepNumber(), 2) << messageTexts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(w->title()->cCaption(), "Informationen zur neuen Version");
  EXPECT_TRUE(w->title()->cText().contains(
      QStringLiteral("Das Update umfasst 3 Dateien mit einer Gesamtgröße von ca. 4 kByte")));
  // The readme part of version.inf, with CRLF turned into LF.
  EXPECT_EQ(w->control(u"MLEVERSINFO")->text(), "Fehler behoben.\n");
  EXPECT_FALSE(inUpdateDir(QStringLiteral("version.inf")));  // nothing leaves staging before the end

  // The second Next moves all checked files from staging into the update directory and removes
  // staging.
  w->pshNext();
  ASSERT_EQ(w->stepNumber(), 3) << messageTexts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(w->title()->cCaption(), "Übertragung abgeschlossen");
  EXPECT_EQ(w->control(u"PSHNEXT")->text(), "&Beenden");
  EXPECT_EQ(w->totalBar()->position(), 100);
  // Every served file, manifest.inf and manifest.sig included, ends up byte for byte in the update
  // directory.
  for (const QString& name : update.served.keys()) EXPECT_EQ(test::readFile(updateDir + name), update.served[name]);
  EXPECT_FALSE(inUpdateDir(QStringLiteral("old.pck")));
  EXPECT_FALSE(QDir(updateDir + QStringLiteral(".staging")).exists());
  // On the last step Next reads Beenden and closes the dialog with result 1.
  w->pshNext();
  EXPECT_EQ(w->result(), 1);
  EXPECT_TRUE(ui.messages().empty());

  // The next start checks the update again and hands it to the configured command.
  EXPECT_TRUE(updateHandOver());
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0], QStringList({QStringLiteral("/usr/bin/test-installer"), QStringLiteral("--quiet"), updateDir}));
  ASSERT_EQ(ui.messages().size(), 1u);
  // The one box names the version found.
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("Es wurde die Updateversion 4.1.007 gefunden.")));
}

TEST_F(WizardTest, WithoutInstallerTheWizardSaysWhereTheFilesAre) {
  serve(update.served);
  auto w = wizard();
  w->pshNext();
  w->pshNext();
  ASSERT_EQ(w->stepNumber(), 3);
  // Without an installer command, the final text names the directory, and hand-over starts
  // nothing.
  EXPECT_TRUE(w->title()->cText().contains(QStringLiteral("Die geprüften Dateien liegen im Verzeichnis ") + updateDir));
  EXPECT_FALSE(updateHandOver());
  EXPECT_TRUE(started.isEmpty());
}

TEST_F(WizardTest, FileWithWrongHashIsRefusedAndNothingHandedOver) {
  setting(QStringLiteral("Installationsbefehl"), QStringLiteral("/usr/bin/test-installer"));
  update.served[QStringLiteral("b.bin")] = QByteArray(2048, 'X');  // same size, other bytes
  serve(update.served);
  auto w = wizard();
  w->pshNext();
  w->pshNext();
  // The wizard ends on the second Next with result 0 and one box naming b.bin.
  EXPECT_EQ(w->result(), 0);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("b.bin stimmt nicht mit der signierten Dateiliste")));
  // a.bin passed its check but is not kept either; nothing is placed.
  for (const QString& name : {QStringLiteral("version.inf"), QStringLiteral("a.bin"), QStringLiteral("b.bin")})
    EXPECT_FALSE(inUpdateDir(name)) << name.toStdString();
  EXPECT_FALSE(QFile::exists(updateDir + QStringLiteral(".staging/b.bin")));
  EXPECT_FALSE(updateHandOver());
  EXPECT_TRUE(started.isEmpty());
}

TEST_F(WizardTest, BadSignatureStopsBeforeAnyFile) {
  const test::TestKey stranger;
  // The manifest is signed by an unknown key, so the wizard stops at the first Next before any
  // update file reaches staging.
  update.sign(stranger);
  serve(update.served);
  auto w = wizard();
  w->pshNext();
  EXPECT_EQ(w->result(), 0);
  EXPECT_EQ(w->stepNumber(), 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Fehler");
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("signierten Dateiliste")));
  EXPECT_FALSE(inUpdateDir(QStringLiteral("version.inf")));
  EXPECT_FALSE(QFile::exists(updateDir + QStringLiteral(".staging/a.bin")));
}

TEST_F(WizardTest, DescriptionProblemsEachEndTheWizard) {
  struct Case {
    const char* what;
    std::function<void(test::PublishedUpdate&)> change;
    const char* box;  // caption of the box, "" for none
  } cases[] = {
      {"no version file", [](test::PublishedUpdate& u) { u.served.remove(QStringLiteral("version.inf")); }, "Fehler"},
      {"no file list", [](test::PublishedUpdate& u) { u.served.remove(QStringLiteral("filelist.inf")); }, "Fehler"},
      {"version too high",
       [](test::PublishedUpdate& u) {
         // Re-signing changes only the version; MinRequired stays 4.1.000.
         u.version = QStringLiteral("5.0.001");
         u.sign(*key);
       },
       "Hinweis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    // Clears the server between cases so the removed files are really absent.
    QDir(server->docroot()).removeRecursively();
    QDir().mkpath(server->docroot());
    // Each case changes a copy, leaving the fixture's update intact.
    test::PublishedUpdate u = update;
    c.change(u);
    serve(u.served);
    auto w = wizard();
    w->pshNext();
    EXPECT_EQ(w->result(), 0);
    // All three cases expect a box; an empty caption would expect none.
    EXPECT_EQ(ui.messages().size(), *c.box ? 1u : 0u);
    if (*c.box && !ui.messages().empty()) {
      EXPECT_EQ(ui.messages()[0].caption, c.box);
    }
    EXPECT_FALSE(inUpdateDir(QStringLiteral("version.inf")));
  }
  // The last box, from the version case, names the offered version and the minimum one.
  EXPECT_TRUE(messageTexts().last().contains(
      QStringLiteral("Versionsnummer 5.0.001 und erfordert mind. eine Version 4.1.000")));
}

// Start without a server: one box says why, then the wizard ends and leaves nothing behind.
TEST_F(WizardTest, UnreachableServerEndsWithOneBox) {
  // Port 1 on the loopback address, where the test server does not listen.
  setting(QStringLiteral("Adresse"), QStringLiteral("https://127.0.0.1:1/updates/"));
  QString step;
  // inetUpdate runs the wizard modally, so the test acts from a timer that fires inside the modal
  // loop and records the step text after Start.
  QTimer::singleShot(0, [&step] {
    auto* w = qobject_cast<DlgInetUpdate*>(QApplication::activeModalWidget());
    if (!w) return;
    w->pshNext();  // "Start"
    step = w->stepText();
  });
  // The empty function means no backup is offered.
  inetUpdate(nullptr, {});
  EXPECT_EQ(step, "Verbindung konnte nicht hergestellt werden");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Update");
  // The box names only scheme, host and port, not the path.
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("Der Update-Server https://127.0.0.1:1 antwortet nicht.")))
      << ui.messages()[0].text.toStdString();
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_FALSE(QDir(updateDir + QStringLiteral(".staging")).exists());
}

TEST_F(WizardTest, PlainHttpAddressIsRefused) {
  // The same server address, but with http:, is refused.
  setting(QStringLiteral("Adresse"),
          server->url(QStringLiteral("/files/")).replace(QStringLiteral("https:"), QStringLiteral("http:")));
  auto w = wizard();
  w->pshNext();
  EXPECT_EQ(w->result(), 0);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("keine sichere https-Adresse")));
}

TEST_F(WizardTest, CancelQuestionDuringTransfer) {
  serve(update.served);
  auto w = wizard();
  w->pshNext();
  ASSERT_EQ(w->stepNumber(), 2);
  // "No" first lets the transfer go on; "Yes" at the next file stops it.
  ui.answer(MsgAnswer::No);
  ui.answer(MsgAnswer::Yes);
  int asked = 0;
  QString lastState;
  // Called while files are transferred. It cancels once each time the state text changes, at most
  // twice, so each question falls on a new file.
  w->onTransferTick = [&] {
    if (w->stateText() != lastState && asked < 2) {
      lastState = w->stateText();
      ++asked;
      w->pshCancel();
    }
  };
  w->pshNext();
  // The first Cancel came at file 1 and was answered No; the second came at file 2, was answered
  // Yes, and ended the wizard.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(w->result(), 0);
  EXPECT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Frage");
  EXPECT_EQ(lastState, "Übertrage Datei 2 von 3");
  EXPECT_FALSE(inUpdateDir(QStringLiteral("version.inf")));
  // What reached staging is removed, and nothing was placed.
  EXPECT_FALSE(QFile::exists(updateDir + QStringLiteral(".staging/b.bin")));
}

TEST_F(WizardTest, CancelBeforeStartEndsAtOnce) {
  auto w = wizard();
  // A Cancel before any step asks no question.
  w->pshCancel();
  EXPECT_EQ(w->result(), 0);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(WizardTest, HandOverRefusesAnUpdateChangedAfterDownload) {
  setting(QStringLiteral("Installationsbefehl"), QStringLiteral("/usr/bin/test-installer"));
  serve(update.served);
  auto w = wizard();
  w->pshNext();
  w->pshNext();
  ASSERT_EQ(w->stepNumber(), 3);
  // Changes c.bin after it was placed, keeping its 1536-byte size.
  test::writeFile(updateDir + QStringLiteral("c.bin"), QByteArray(1536, 'Z'));
  // Hand-over checks each file against the manifest again and refuses, naming c.bin in its box.
  EXPECT_FALSE(updateHandOver());
  EXPECT_TRUE(started.isEmpty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("nicht als echt bestätigt")));
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("c.bin")));
}

TEST_F(WizardTest, HandOverIgnoresOlderOrUnsignedDescriptions) {
  setting(QStringLiteral("Installationsbefehl"), QStringLiteral("/usr/bin/test-installer"));
  // The same version as installed: nothing to do.
  test::writeFile(updateDir + QStringLiteral("version.inf"), "[VersionInfo]\r\nThisVersion=4.1.006\r\n");
  // A version equal to the installed 4.1.006 is not newer; this call shows no box, as the count at
  // the end confirms.
  EXPECT_FALSE(updateHandOver());
  // A newer one without a manifest (placed there by hand, or an old download).
  test::writeFile(updateDir + QStringLiteral("version.inf"), "[VersionInfo]\r\nThisVersion=4.1.007\r\n");
  test::writeFile(updateDir + QStringLiteral("QXKupdate.exe"), "MZ");
  // Newer but without a manifest: refused with one box about the signature.
  EXPECT_FALSE(updateHandOver());
  EXPECT_TRUE(started.isEmpty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("Signatur")));
}

TEST_F(WizardTest, MenuCommandOffersBackupOnlyWhenThereIsOne) {
  for (const bool withBackup : {false, true}) {
    SCOPED_TRACE(withBackup);
    ui.clear();
    test::writeFile(updateDir + QStringLiteral("version.inf"), "[VersionInfo]\r\nThisVersion=4.1.007\r\n");
    // No answers the backup question when it is asked, so the backup function never runs.
    ui.answer(MsgAnswer::No);
    // The wizard is closed with Escape as soon as it shows.
    QTimer::singleShot(0, [] {
      // Calling reject acts like Escape on the modal wizard.
      if (QWidget* modal = QApplication::activeModalWidget()) QMetaObject::invokeMethod(modal, "reject");
    });
    int backups = 0;
    inetUpdate(nullptr, withBackup ? std::function<void()>([&] { ++backups; }) : std::function<void()>());
    // Only with a backup function is the Abfrage question shown.
    EXPECT_EQ(ui.messages().size(), withBackup ? 1u : 0u);
    if (withBackup) {
      EXPECT_EQ(ui.messages()[0].caption, "Abfrage");
    }
    EXPECT_EQ(backups, 0);
    EXPECT_FALSE(inUpdateDir(QStringLiteral("version.inf")));  // a wizard that did not finish leaves none
  }
}

TEST(WizardTitleTest, GradientAndTextPlaces) {
  // A 256-pixel row lets each column's red value equal its x.
  QImage img(256, 1, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  // With a width of 255 it colors columns 0 through 255, raising red by one per column, and
  // returns 256.
  EXPECT_EQ(fillGradient(p, QRect(0, 0, 255, 1), QColor(0, 0, 0), QColor(255, 0, 0), true), 256);
  p.end();
  for (int x : {0, 1, 100, 255}) EXPECT_EQ(qRed(img.pixel(x, 0)), x);
  QImage one(4, 4, QImage::Format_RGB32);
  QPainter q(&one);
  // A zero width still fills one column, at x 1, with the start color.
  EXPECT_EQ(fillGradient(q, QRect(1, 0, 0, 4), QColor(10, 20, 30), QColor(200, 0, 0), true), 1);
  q.end();
  EXPECT_EQ(one.pixelColor(1, 2), QColor(10, 20, 30));

  // The wizard's title: white, with the strip from blue-violet at the edges to white in the middle.
  DlgInetUpdate wizard(nullptr);
  MlWizardTitle* title = wizard.title();
  // A fixed size makes the pixel positions and textLeft predictable.
  title->resize(400, 96);
  const QImage shot = title->grab().toImage();
  const int w = shot.width(), h = shot.height();
  EXPECT_EQ(shot.pixelColor(w / 2, 2), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(0, h - 1), QColor(128, 128, 255));
  EXPECT_EQ(shot.pixelColor(w - 1, h - 1), QColor(128, 128, 255));
  EXPECT_EQ(shot.pixelColor(w / 2, h - 1), QColor(Qt::white));
  // The strip lies in the bottom rows: seven rows above the last row the edge is already white.
  EXPECT_EQ(shot.pixelColor(0, h - 8), QColor(Qt::white));
  EXPECT_EQ(title->textLeft(), 32 + 32 + 20);  // a 32 × 32 icon in a control 96 pixels high
}

}  // namespace
}  // namespace vz
