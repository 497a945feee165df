#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

namespace vz::test {

// A data directory with the school's ten tables, the active year 2025, and the scripted boxes.
class SchoolData {
 public:
  SchoolData() {
    axitGlobal();
    const QDir school(fixture(QStringLiteral("school")));
    for (const QString& name : school.entryList(QDir::Files))
      if (!name.endsWith(QStringLiteral(".md"))) QFile::copy(school.filePath(name), data() + name);
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("CPRGPFAD"), data());
    setGlobal(Symbol("CINIPFAD"), data());
    setGlobal(Symbol("CRECHNUNGSJAHR"), QStringLiteral("2025"));
    setGlobal(Symbol("ETATOPEN"), 0);
  }
  ~SchoolData() { axitGlobal(); }

  QString data() const { return m_dir.path() + QStringLiteral("/"); }
  QString etat1() const { return data() + QStringLiteral("ETAT1.DBF"); }

  // Keeps the first n accounts in key order (deleted ones go) and packs the table.
  void keepAccounts(int n) {
    db::DbServer s(etat1(), db::OpenOptions(db::ShareMode::Exclusive));
    s.setDeletedHidden(false);
    s.setIndex(data() + QStringLiteral("ETAT1.CDX"));
    int kept = 0;
    for (s.goTop(); !s.eof(); s.skip())
      if (s.deleted() || ++kept > n) {
        EXPECT_TRUE(s.deleteRecord());
      }
    EXPECT_TRUE(s.pack());
  }
  // The accounts server of a window, in key order, deleted accounts hidden.
  std::unique_ptr<db::DbServer> accounts() const {
    auto s = std::make_unique<db::DbServer>(etat1(), db::OpenOptions(db::ShareMode::Shared));
    s->setDeletedHidden(true);
    s->setIndex(data() + QStringLiteral("ETAT1.CDX"));
    s->goTop();
    return s;
  }
  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : ui.messages()) out << m.text;
    return out;
  }

  QTemporaryDir m_dir;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
};

// Goes to the account whose key begins with the text; false when there is none.
inline bool goKonto(db::DbServer& s, const QString& begin) {
  for (s.goTop(); !s.eof(); s.skip())
    if (s.fieldGet(u"KONTO").toString().startsWith(begin)) return true;
  return false;
}

}  // namespace vz::test
