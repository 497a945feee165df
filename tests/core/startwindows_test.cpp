/*
 * Checks the windows shown while starting: the splash screen that closes itself, the notice dialog
 * that shows an HTML file as text, the refusal box that only ends the program, the indexer and
 * font warnings, the large-font check read from an in-memory registry, and the ribbon's picture
 * strip. Dialogs are run modally through test::runModal with an action that ends them, and the
 * result code is compared.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

#include "shell/dlgabbruch.h"
#include "shell/dlghinweis.h"
#include "shell/dlgmsi.h"
#include "shell/dlgschrift.h"
#include "shell/myribbon.h"
#include "shell/splashscreen.h"
#include "platform/base/uiservice.h"
#include "platform/desk/registry.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/helpdisplay.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

// Collects the push buttons that would be visible with the dialog; this works before the dialog is
// shown, since isVisibleTo checks only the chain up to it.
QList<gui::PushButton*> buttons(gui::DialogWindow& d) {
  QList<gui::PushButton*> out;
  for (gui::Control* c : d.controls())
    if (auto* b = dynamic_cast<gui::PushButton*>(c); b && b->isVisibleTo(&d)) out << b;
  return out;
}

}  // namespace

TEST(StartWindows, SplashStaysOnTopAndGoesByItself) {
  // A QPointer turns null when the splash deletes itself, which is what the loop below waits for.
  QPointer<SplashScreen> splash = new SplashScreen;
  splash->showSplash(0, 50);
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash->windowTitle(), "QX starten");
  EXPECT_FALSE(splash->control<gui::FixedImage>(u"BMPSPLASH")->pixmap().isNull());
  const QDeadlineTimer deadline(120000);
  // Runs events until the splash is gone or two minutes pass; deferred deletions are sent
  // explicitly, since without a running event loop a deleteLater would not be carried out here.
  while (splash && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(splash);
}

TEST(StartWindows, NoticeShowsItsFileAndNothingWhenItIsMissing) {
  QTemporaryDir dir;
  const QString file = dir.filePath("hinweis.html");
  test::writeFile(file, "<html><body><h2>Willkommen</h2><p>Zweite Zeile</p></body></html>");
  DlgHinweis notice(nullptr, file);
  // The heading and the paragraph become lines of plain text.
  EXPECT_EQ(notice.textArea()->toPlainText(), "Willkommen\nZweite Zeile");
  EXPECT_EQ(notice.caption(), "Wichtige Hinweise");
  // OK ends the modal run with 1.
  EXPECT_EQ(test::runModal(notice, [&] { notice.pshOk(); }), 1);

  // The first start names the school's data directory above the text.
  DlgHinweis first(nullptr, file, "/home/sekretariat/.local/share/QUILLMAR/VUZire/001/Daten/");
  EXPECT_TRUE(first.textArea()->toPlainText().startsWith(
      "Die Daten dieser Schule liegen im Ordner\n/home/sekretariat/.local/share/QUILLMAR/VUZire/001/Daten/\n"))
      << first.textArea()->toPlainText().toStdString();
  EXPECT_TRUE(first.textArea()->toPlainText().endsWith("Willkommen\nZweite Zeile"));

  // A missing file gives an empty text rather than an error.
  DlgHinweis empty(nullptr, dir.filePath("fehlt.html"));
  EXPECT_EQ(empty.textArea()->toPlainText(), "");
  // Printing without a confirmed printer does nothing.
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ui.answerPrinter(false);
  empty.pshPrint();
  // The only request recorded is the printer choice, which was answered no, so nothing was
  // printed.
  EXPECT_EQ(ui.requests().size(), 1u);
}

TEST(StartWindows, RefusalOffersOnlyTheEnd) {
  DlgAbbruch refusal(nullptr, "Erste Zeile\r\nZweite <Zeile> & mehr");
  const QList<gui::PushButton*> b = buttons(refusal);
  // Only the end button is visible, and the title bar has no close button either.
  ASSERT_EQ(b.size(), 1);
  EXPECT_EQ(b[0]->text(), "VU-ZIRE beenden");
  EXPECT_FALSE(refusal.windowFlags() & Qt::WindowCloseButtonHint);
  // CR LF becomes LF, and markup characters stay literal text.
  EXPECT_EQ(refusal.control<gui::FixedText>(u"TXTMELDUNG")->QLabel::text(), "Erste Zeile\nZweite <Zeile> & mehr");
  EXPECT_EQ(test::runModal(refusal, [&] { b[0]->click(); }), 1);
  DlgAbbruch escaped(nullptr, "x");
  // Escape ends the dialog with 2, unlike the button's 1.
  EXPECT_EQ(test::runModal(escaped, [&] { QTest::keyClick(&escaped, Qt::Key_Escape); }), 2);
}

TEST(StartWindows, IndexerAndFontWarnings) {
  DlgMsi msi(nullptr);
  EXPECT_EQ(msi.caption(), "Bitte unbedingt beachten !!!");
  EXPECT_EQ(msi.helpDisplay()->helpFile(), "VUZire.HLP");
  EXPECT_EQ(test::runModal(msi, [&] { msi.pshOk(); }), 1);
  DlgSchrift schrift(nullptr);
  EXPECT_EQ(schrift.caption(), "Wichtiger Hinweis !");
  EXPECT_EQ(test::runModal(schrift, [&] { schrift.pshOk(); }), 1);
}

// Outside Windows NT, both DPI values must be 120; under "Windows NT 6.1" the Fonts.Fon value
// decides instead.
TEST(StartWindows, LargeFontsAsTheRegistryTellsThem) {
  desk::MemoryRegistry registry;
  // install returns the previous backend, which is put back at the end.
  desk::RegistryBackend* previous = desk::RegistryBackend::install(&registry);
  EXPECT_FALSE(checkSchrift("Linux"));
  const QString display = "Config\\0001\\Display\\Settings";
  registry.createKey(desk::kHkeyLocalMachine, display);
  registry.setValue(desk::kHkeyLocalMachine, display, "DPILogicalX", desk::RegValue::sz("120"));
  // One DPI value alone is not enough.
  EXPECT_FALSE(checkSchrift("Linux"));
  registry.setValue(desk::kHkeyLocalMachine, display, "DPILogicalY", desk::RegValue::sz("120"));
  EXPECT_TRUE(checkSchrift("Linux"));
  EXPECT_FALSE(checkSchrift("Windows NT 6.1"));
  const QString fonts = "System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts";
  registry.createKey(desk::kHkeyLocalMachine, fonts);
  registry.setValue(desk::kHkeyLocalMachine, fonts, "Fonts.Fon", desk::RegValue::sz("8514sys.fon"));
  EXPECT_TRUE(checkSchrift("Windows NT 6.1"));
  desk::RegistryBackend::install(previous);
}

TEST(StartWindows, RibbonHasThirtyEightPictures) {
  // 608 by 16 pixels is 38 pictures of 16 by 16, numbered from 1; numbers 0 and 39 are outside and
  // give a null picture.
  EXPECT_EQ(MyRibbon::strip().size(), QSize(608, 16));
  EXPECT_FALSE(MyRibbon::picture(1).isNull());
  EXPECT_FALSE(MyRibbon::picture(38).isNull());
  EXPECT_TRUE(MyRibbon::picture(0).isNull());
  EXPECT_TRUE(MyRibbon::picture(39).isNull());
}
