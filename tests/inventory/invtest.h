#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

namespace vz::test {

// A copy of the school's ten tables in a temporary data directory, with the archive-number
// length 5 in QXuser.INI.
class SchoolData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    const QDir school(fixture(QStringLiteral("school")));
    for (const QString& f : school.entryList(QDir::Files)) {
      if (f.endsWith(QLatin1String(".md"))) continue;
      ASSERT_TRUE(QFile::copy(school.filePath(f), m_dir.filePath(f)));
      QFile(m_dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    setGlobal(Symbol(QStringLiteral("CDATPFAD")), data());
    setGlobal(Symbol(QStringLiteral("CINIPFAD")), data());
    setNummerLaenge(QStringLiteral("5"));
    db::setDeletedHidden(true);
  }
  QString data() const { return m_dir.path() + QLatin1Char('/'); }
  void setNummerLaenge(const QString& n) {
    IniFile(data() + QStringLiteral("QXuser.INI"))
        .writeString(QStringLiteral("Inventar"), QStringLiteral("NummerLaenge"), n);
  }
  // A shared server on a table of the copy, with its index when given.
  std::unique_ptr<db::DbServer> open(const QString& file, const QString& index = {}) {
    auto s = std::make_unique<db::DbServer>(data() + file, db::OpenOptions(db::ShareMode::Shared));
    EXPECT_TRUE(s->used()) << file.toStdString();
    if (!index.isEmpty()) s->setIndex(data() + index);
    return s;
  }
  QString field(db::DbServer& s, const char* name) { return s.fieldGet(QString::fromLatin1(name)).toString(); }

  QTemporaryDir m_dir;
};

}  // namespace vz::test
