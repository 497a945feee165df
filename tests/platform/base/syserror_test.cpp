#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/base/syserror.h"

using namespace vz;

// Qt reports a failed file step in English whatever the language; the boxes take these words.
TEST(SystemErrorText, FailedFileStepsInGermanWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  QFile missing(dir.filePath("fehlt/datei.txt"));
  ASSERT_FALSE(missing.open(QIODevice::WriteOnly));
  EXPECT_EQ(systemErrorText(missing), "Datei oder Verzeichnis nicht gefunden") << missing.errorString().toStdString();

  QFile full("/dev/full");
  if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    EXPECT_EQ(full.write("x", 1), -1);
    EXPECT_EQ(systemErrorText(full), "Der Datenträger ist voll") << full.errorString().toStdString();
  }

  // A failure Qt names in its own words (no system error) is told by its kind.
  QFile folder(dir.path());
  ASSERT_FALSE(folder.open(QIODevice::ReadOnly));
  EXPECT_EQ(systemErrorText(folder), "Die Datei lässt sich nicht öffnen") << folder.errorString().toStdString();

  QTemporaryDir nowhere(dir.filePath("fehlt/x-XXXXXX"));
  ASSERT_FALSE(nowhere.isValid());
  EXPECT_EQ(systemErrorText(nowhere.errorString()), "Datei oder Verzeichnis nicht gefunden")
      << nowhere.errorString().toStdString();
  // A text that is no system error stays as it is.
  EXPECT_EQ(systemErrorText(QStringLiteral("Etwas anderes")), "Etwas anderes");
}
