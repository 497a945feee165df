#include "controls/mydbserver.h"

#include <memory>

#include "controls/dlgprogress.h"

namespace vz {

namespace {
bool s_copying = false;
}

MyDbServer::MyDbServer(const QString& file, bool shared, bool readOnly)
    : db::DbServer(file, db::OpenOptions(shared ? db::ShareMode::Shared : db::ShareMode::Exclusive, readOnly)) {}

bool MyDbServer::myAppendDb(db::DbServer& source, const db::Predicate& filter, const QString& caption) {
  const QString text = caption.isEmpty() ? QStringLiteral("Lese Daten ein...") : caption;
  return copy(source, filter, &text);
}

bool MyDbServer::myAppendDb2(db::DbServer& source, const db::Predicate& filter) {
  return copy(source, filter, nullptr);
}

bool MyDbServer::copyRecord(db::DbServer& source, int fieldCount) {
  if (!append()) {
    m_failure = status();
    return false;
  }
  for (int k = 1; k <= fieldCount; ++k) {
    const int at = fieldPos(source.fieldName(k));
    if (at > 0 && !fieldPut(at, source.fieldGet(k))) {
      // Nothing half-written stays: the new record goes again (its error stays in status()).
      const auto error = status();
      deleteRecord();
      if (error) m_failure = error;
      return false;
    }
  }
  ++m_appended;
  return true;
}

bool MyDbServer::copy(db::DbServer& source, const db::Predicate& filter, const QString* caption) {
  if (s_copying || !used()) return false;
  s_copying = true;
  m_appended = 0;
  m_failure.reset();
  bool ok = source.setFilter(filter) && source.goTop();
  std::int64_t count = 0;
  if (ok && caption) {
    while (!source.eof()) {
      ++count;
      if (!source.skip()) {
        ok = false;
        break;
      }
    }
    ok = ok && source.goTop();
  }
  const int fields = source.fCount();
  std::unique_ptr<DlgProgress> dialog;
  if (ok && caption) {
    dialog = std::make_unique<DlgProgress>();
    dialog->setCaption(*caption);
    dialog->setCancel(false);
    dialog->setCount(count);
    dialog->show();
  }
  for (std::int64_t i = 1; ok && !source.eof(); ++i) {
    if (dialog) dialog->update(i, QString());
    ok = copyRecord(source, fields) && source.skip();
  }
  if (dialog) dialog->endDialog();
  unlock();
  s_copying = false;
  return ok;
}

}  // namespace vz
