#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>

#include "platform/gui/application.h"
#include "platform/gui/images.h"

using namespace vz;

// Qt's own dialogs speak the system's language where Qt has it, German where the system says
// nothing (C, English) or Qt has no translation.
TEST(Desktop, QtDialogsSpeakGermanByDefault) {
  struct Case {
    const char* locale;
    const char* language;
  } cases[] = {{"C", "de"}, {"en_US", "de"}, {"de_AT", "de"}, {"fr_FR", "fr"}, {"xx_YY", "de"}};
  for (const Case& c : cases) EXPECT_EQ(gui::qtDialogLanguage(QLocale(c.locale)), c.language) << c.locale;

  ASSERT_TRUE(gui::installQtTranslations());
  // The file dialog's own buttons and labels.
  QFileDialog dialog(nullptr, QString(), QString());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool cancel = false;
  for (const QPushButton* b : dialog.findChildren<QPushButton*>()) cancel = cancel || b->text() == "Abbrechen";
  EXPECT_TRUE(cancel);
}

// The program has an icon of its own, sharp at the sizes desktops use.
TEST(Desktop, ProgramIcon) {
  const QIcon icon = gui::icon(u"vuzire");
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 256}) {
    const QPixmap p = icon.pixmap(size, size);
    EXPECT_EQ(p.width(), size);
    EXPECT_NE(p.toImage().pixelColor(size / 2, size / 2), QColor(0, 0, 0, 0)) << size;
  }
}
