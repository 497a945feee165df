#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/schooldata.h"
#include "core/sidefiles.h"
#include "support/testsupport.h"

using namespace vz;

// The school's data are told by name, whatever the case; nothing another program leaves beside
// them and none of the program's side files is on the list.
TEST(SchoolData, TheListByName) {
  for (const char* name :
       {"ETAT1.DBF", "etat2.cdx", "Etat3.FPT", "INVENTAR.DBF", "Inv_Fach.cdx", "INV_RAUM.DBF", "INV_ART.CDX",
        "STANDARD.DBF", "AUSDRUCK_S.CDX", "JAHR.DBF", "2024_1.DBF", "2025_2.dbf", "QX1LOG.DBF", "qx5log.dbf",
        "QXuser.INI", "QXUSER.ini", "Passwort.ini", "Fehler.log", "__BACKUP.QXK"})
    EXPECT_TRUE(isSchoolDataFile(QString::fromLatin1(name))) << name;
  for (const char* name : {".directory",
                           ".~lock.Etat 2026.xlsx#",
                           ".DS_Store",
                           ".fuse_hidden0000001a00000002",
                           "Liste:2026.txt",
                           "Notizen.txt",
                           "ETAT4.DBF",
                           "QX6LOG.DBF",
                           "2024_3.DBF",
                           "ETAT1.DBF.bak",
                           "ETAT1.xlsx",
                           ".ETAT1.DBF.teil",
                           "~Etat1.neu.dbf",
                           ".qxuser.ini.lck",
                           ".qxuser.ini.logon",
                           "VUZIRE.INI",
                           "Daten/ETAT1.DBF",
                           "",
                           "..",
                           "Vor_Einlesen",
                           "QXuser.INI.bak"})
    EXPECT_FALSE(isSchoolDataFile(QString::fromLatin1(name))) << name;
  for (const char* name : {"ETAT1.DBF", "jahr.dbf", "2024_2.DBF", "QX3LOG.DBF"})
    EXPECT_TRUE(isSchoolTableFile(QString::fromLatin1(name))) << name;
  for (const char* name : {"ETAT1.CDX", "QXuser.INI", "Fehler.log", "Notizen.dbf"})
    EXPECT_FALSE(isSchoolTableFile(QString::fromLatin1(name))) << name;
  for (const SideFilePattern& p : sideFilePatterns())
    EXPECT_FALSE(isSchoolDataFile(QString::fromLatin1(p.pattern).replace('*', "x").replace('?', "y"))) << p.pattern;
}

// In a folder: regular files and links to regular files are the data; a name of the list that is
// no readable file there is told, not passed over; everything else is not looked at.
TEST(SchoolData, WhatAFolderHolds) {
  QTemporaryDir dir, elsewhere;
  const QString d = dir.path() + "/";
  for (const char* name : {"ETAT1.DBF", "etat1.cdx", "QXuser.INI", ".directory", "Notizen.txt"})
    test::writeFile(d + name, "x");
  test::writeFile(elsewhere.path() + "/ETAT2.DBF", "linked");
  ASSERT_TRUE(QFile::link(elsewhere.path() + "/ETAT2.DBF", d + "ETAT2.DBF"));
  ASSERT_TRUE(QFile::link(elsewhere.path() + "/fehlt.dbf", d + "ETAT3.DBF"));
  ASSERT_TRUE(QFile::link(elsewhere.path(), d + "JAHR.DBF"));
  ASSERT_TRUE(QDir().mkpath(d + "INVENTAR.DBF"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + "STANDARD.DBF").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(d + "STANDARD.DBF", d + "Fehler.log"));
  ASSERT_TRUE(QFile::link(elsewhere.path() + "/ETAT2.DBF", d + "Verknuepfung.DBF"));

  QStringList notFiles;
  EXPECT_EQ(schoolDataFiles(d, &notFiles), QStringList({"ETAT1.DBF", "ETAT2.DBF", "QXuser.INI", "etat1.cdx"}));
  notFiles.sort();
  EXPECT_EQ(notFiles, QStringList({"ETAT3.DBF", "Fehler.log", "INVENTAR.DBF", "JAHR.DBF", "STANDARD.DBF"}));
  EXPECT_TRUE(schoolDataFiles(d + "fehlt/").isEmpty());
}
