/*
 * Gives a test program a private folder and finds what its tests wrote outside it. The constructor
 * records the entries of /, the real home and the temporary folder. It makes a mkdtemp folder with
 * home, XDG, tmp and run subfolders and points the environment variables there. Children inherit
 * the marker variable and skip all of this. After all tests, OutsideCheck calls check(), which
 * lists new program-named entries outside and any leftovers inside. The destructor gives back
 * write rights and removes the folder, but only in the process that made it.
 */
#include "support/ownfolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace vz::test {

namespace {

// Set to the root, so that a child process sees it and uses its parent's folders.
constexpr char kMarker[] = "VZ_TEST_OWN_FOLDER";

QStringList entries(const QString& dir) {
  // Hidden and system entries are included, sorted by name.
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Names the program gives the folders and files it makes at the top of a drive or a home.
bool programName(const QString& name) {
  // Any case, with an optional leading dot: ".VUZire" and "QX-Backups" match, "vuzire2" does not.
  static const QRegularExpression names(QStringLiteral("^\\.?(qx-backups|quillmar|vuzire|vu-zire)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  return names.match(name).hasMatch();
}

void set(const char* name, const QString& value) { qputenv(name, QFile::encodeName(value)); }

// Every leaf below `dir` (a file, or a folder without entries), relative to `base`.
void leaves(const QString& dir, const QString& base, QStringList& out) {
  const QStringList names = entries(dir);
  // An empty folder is given with a trailing slash, so an empty root/home/.cache gives
  // "home/.cache/"; base itself is never given.
  if (names.isEmpty() && dir != base) out << QDir(base).relativeFilePath(dir) + QLatin1Char('/');
  for (const QString& name : names) {
    const QString path = dir + QLatin1Char('/') + name;
    const QFileInfo info(path);
    // A symlink to a folder counts as a leaf and is not followed.
    if (info.isDir() && !info.isSymLink())
      leaves(path, base, out);
    else
      out << QDir(base).relativeFilePath(path);
  }
}

// Makes every folder below `dir` writable again (tests take rights away) so that it can go.
void allowRemoval(const QString& dir) {
  ::chmod(QFile::encodeName(dir).constData(), 0700);
  QDirIterator it(dir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0700);
}

class OutsideCheck : public ::testing::Environment {
 public:
  explicit OutsideCheck(const OwnFolders& folders) : m_folders(folders) {}
  void TearDown() override {
    const QStringList left = m_folders.check();
    if (!left.isEmpty())
      ADD_FAILURE() << "Written outside the tests' own folders: " << left.join(QStringLiteral(", ")).toStdString();
  }

 private:
  // A reference, so the OwnFolders must outlive the tests; main() keeps it for its whole run.
  const OwnFolders& m_folders;
};

}  // namespace

// m_owner lets the destructor skip removal in a forked copy of this process.
OwnFolders::OwnFolders() : m_owner(::getpid()) {
  // In a child, root stays empty, and check(), the destructor and failOnOutsideWrites do nothing.
  if (qEnvironmentVariableIsSet(kMarker)) return;
  const QString home = QDir::homePath();
  QString tmp = qEnvironmentVariable("TMPDIR");
  if (tmp.isEmpty() || !QFileInfo(tmp).isDir()) tmp = QStringLiteral("/tmp");
  m_outside = {QStringLiteral("/"), home, tmp};
  for (const QString& place : m_outside)
    for (const QString& name : entries(place)) m_outsideOld << place + QLatin1Char('/') + name;

  QByteArray pattern = QFile::encodeName(tmp + QStringLiteral("/vz-test-XXXXXX"));
  // mkdtemp replaces XXXXXX in the buffer itself with a unique name and makes the folder
  // owner-only.
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "No folder of its own for the test program in %s\n", qPrintable(tmp));
    std::abort();
  }
  m_root = QFile::decodeName(pattern);
  for (const char* sub :
       {"home", "home/.config", "home/.local/share", "home/.cache", "home/.local/state", "tmp", "run"})
    QDir(m_root).mkpath(QString::fromLatin1(sub));
  ::chmod(QFile::encodeName(m_root + QStringLiteral("/run")).constData(), 0700);
  set("HOME", m_root + QStringLiteral("/home"));
  set("XDG_CONFIG_HOME", m_root + QStringLiteral("/home/.config"));
  set("XDG_DATA_HOME", m_root + QStringLiteral("/home/.local/share"));
  set("XDG_CACHE_HOME", m_root + QStringLiteral("/home/.cache"));
  set("XDG_STATE_HOME", m_root + QStringLiteral("/home/.local/state"));
  set("XDG_RUNTIME_DIR", m_root + QStringLiteral("/run"));
  set("TMPDIR", m_root + QStringLiteral("/tmp"));
  set(kMarker, m_root);
}

OwnFolders::~OwnFolders() {
  // VZ_KEEP_TEST_FOLDER keeps the folder for inspection.
  if (m_root.isEmpty() || ::getpid() != m_owner || qEnvironmentVariableIsSet("VZ_KEEP_TEST_FOLDER")) return;
  allowRemoval(m_root);
  QDir(m_root).removeRecursively();
}

QStringList OwnFolders::check() const {
  QStringList left;
  if (m_root.isEmpty()) return left;
  for (const QString& place : m_outside)
    for (const QString& name : entries(place)) {
      // Avoids "//name" for entries at the top of /.
      const QString path = (place == QLatin1String("/") ? QString() : place) + QLatin1Char('/') + name;
      // The lookup key is built exactly as m_outsideOld was filled, which for / is "//name".
      if (programName(name) && !m_outsideOld.contains(place + QLatin1Char('/') + name)) left << path;
    }
  QStringList inside;
  // Only the private home is walked, with paths relative to the root, such as "home/...".
  leaves(m_root + QStringLiteral("/home"), m_root, inside);
  // The folders made above stay, and Qt's own dialogs keep their state in QtProject.conf.
  static const QStringList made{"home/.config/", "home/.local/share/", "home/.cache/", "home/.local/state/",
                                "home/.config/QtProject.conf"};
  for (const QString& leaf : inside)
    if (!made.contains(leaf)) left << leaf;
  // Only the top level of tmp is listed.
  for (const QString& name : entries(m_root + QStringLiteral("/tmp"))) left << QStringLiteral("tmp/") + name;
  return left;
}

void failOnOutsideWrites(const OwnFolders& folders) {
  // GoogleTest takes ownership of the environment.
  if (!folders.root().isEmpty()) ::testing::AddGlobalTestEnvironment(new OutsideCheck(folders));
}

}  // namespace vz::test
