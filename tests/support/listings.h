#pragma once

// The folders the file resolver lists, for the tests and the bench program that measure what one
// spelling per file costs on a share (the opens beside them: faults::OpenCount of fsfaults.h).
#include <QDir>
#include <QStringList>
#include <QThread>
#include <mutex>

#include "platform/base/pathresolver.h"

namespace vz::test {

// The folders listed while the object lives; with `waitMs` each listing waits that long, a round
// trip to a file server.
class Listings {
 public:
  explicit Listings(int waitMs = 0) {
    setListingHook([this, waitMs](const QString& folder) {
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_folders << QDir::cleanPath(folder);
      }
      if (waitMs > 0) QThread::msleep(static_cast<unsigned long>(waitMs));
    });
  }
  ~Listings() { setListingHook({}); }
  Listings(const Listings&) = delete;
  Listings& operator=(const Listings&) = delete;

  QStringList folders() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_folders;
  }
  qsizetype count() const { return folders().size(); }
  // Those of the folders that lie above one of `inner` (its parents up to "/").
  QStringList above(const QStringList& inner) const {
    QStringList out;
    for (const QString& f : folders())
      for (const QString& i : inner)
        if (i.startsWith(f == QLatin1String("/") ? f : f + QLatin1Char('/'))) {
          out << f;
          break;
        }
    return out;
  }

 private:
  mutable std::mutex m_mutex;
  QStringList m_folders;
};

}  // namespace vz::test
