/*
 * Checks the name rule that tells the program's own working files beside the data (locks,
 * journals, staging and pack files) apart from the school's tables and settings. It also checks
 * how the per-user settings file is found whatever the case of its name. The named constants and
 * every pattern entry must pass the rule too.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/qxuserini.h"
#include "core/sidefiles.h"

using namespace vz;

// What the program leaves beside the data is told apart from the school's files by name alone,
// whatever the case; the names the writers use are on the list.
TEST(SideFiles, TheProgramsOwnFilesAndNoData) {
  // Case is ignored, and generated suffixes after the fixed part of a name are allowed.
  for (const char* name : {".qxuser.ini.lck",     ".VUZIRE.INI.LCK",       ".qxuser.ini.logon",
                           ".swap-journal",       ".swap-journal.new",     "~Jahreswechsel",
                           "~JAHRESWECHSEL",      "~Jahreswechsel-a1B2c3", ".einlesen-Xy12ab",
                           "Vor_Einlesen",        "vor_einlesen",          ".QXuser.INI.0a1b2c3d.tmp",
                           ".ETAT1.DBF.new-4711", ".Etat2.dbf.pack-12",    "~Etat1.neu.dbf",
                           "~ETAT1.NEU.CDX",      "~Inventar.alt.dbf",     ".ETAT2.DBF.teil",
                           ".Jahr.dbf.vzpart",    ".vuzire-probe-AbC123",  ".nfs000000000123456700000001"})
    EXPECT_TRUE(isSideFile(QString::fromLatin1(name))) << name;
  // Near misses fail: a data name without the leading mark, an extra character after a fixed name,
  // an empty name, and a name with a folder in front.
  for (const char* name : {"ETAT1.DBF", "Etat1.cdx", "Jahr.dbf", "2025_1.dbf", "QX1LOG.DBF", "QXuser.INI",
                           "Passwort.ini", "INV_FACH.DBF", "Fehler.log", "Etat1.neu", "Jahreswechsel", "Einlesen",
                           "Vor_Einlesen2", "lck", "", "Daten/.swap-journal", "~Etat1.dbf"})
    EXPECT_FALSE(isSideFile(QString::fromLatin1(name))) << name;
  for (const char* constant : {kLogOnLockFile, kSwapJournal, kYearStaging, kSafetyFolder})
    EXPECT_TRUE(isSideFile(QString::fromLatin1(constant))) << constant;
  EXPECT_TRUE(isSideFile(QLatin1String(kRestoreStagingPrefix) + "abc123"));
  // Every pattern must carry a non-empty description.
  for (const SideFilePattern& p : sideFilePatterns()) EXPECT_TRUE(p.what && *p.what) << p.pattern;
}

TEST(QxUserIni, OneFileInAnyCaseAndBesideNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path();
  // A trailing slash on the folder makes no difference.
  EXPECT_EQ(qxuser::path(d), d + "/QXuser.INI");
  EXPECT_EQ(qxuser::path(d + "/"), d + "/QXuser.INI");
  QFile f(d + "/QXUSER.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Once a file exists in another case, the path names that file instead of the default spelling.
  EXPECT_EQ(qxuser::path(d), d + "/QXUSER.ini");
}
