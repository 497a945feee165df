/*
 * Runs the bulk copy behind both append methods. copy() refuses while another copy runs anywhere
 * in the program (every server shares s_copying) or when used() is false. With a caption, it first
 * counts the filtered source records to size a progress dialog. It then hands the copy to
 * db::copyRecords and keeps the copied count and the error.
 */
#include "controls/mydbserver.h"

#include <memory>

#include "controls/dlgprogress.h"
#include "platform/db/copyrecords.h"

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

bool MyDbServer::copy(db::DbServer& source, const db::Predicate& filter, const QString* caption) {
  if (s_copying || !used()) return false;
  s_copying = true;
  m_appended = 0;
  m_failure.reset();
  bool ok = source.setFilter(filter) && source.goTop();
  std::int64_t count = 0;
  if (ok && caption) {
    // The counting pass moves the source, so it goes back to the top before copying.
    while (!source.eof()) {
      ++count;
      if (!source.skip()) {
        ok = false;
        break;
      }
    }
    ok = ok && source.goTop();
  }
  std::unique_ptr<DlgProgress> dialog;
  if (ok && caption) {
    dialog = std::make_unique<DlgProgress>();
    dialog->setCaption(*caption);
    dialog->setCancel(false);
    dialog->setCount(count);
    dialog->show();
  }
  if (ok) {
    db::CopySpec spec;
    if (dialog)
      spec.progress = [&dialog](std::uint32_t visited) {
        dialog->update(visited, QString());
        // Answers true every time: the dialog's cancel is disabled, so the copy is never stopped
        // from here.
        return true;
      };
    db::CopyOutcome outcome;
    ok = db::copyRecords(source, *this, spec, &outcome);
    m_appended = int(outcome.copied);
    m_failure = outcome.error;
  }
  if (dialog) dialog->endDialog();
  unlock();
  s_copying = false;
  return ok;
}

}  // namespace vz
