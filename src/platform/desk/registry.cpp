/*
 * Picks the registry backend in force, converts registry values to and from their stored bytes,
 * and implements two backends. MemoryRegistry keeps a tree of keys under fixed roots and finds
 * keys and values by linear, case-insensitive search, so enumeration follows creation order.
 * LinuxRegistry builds a MemoryRegistry of facts on its first read: the proxy from the
 * environment, the default spreadsheet command from the desktop's MIME defaults and desktop
 * entries, and the browser and archive keys. Every read after that goes to the cached tree.
 * RegistryBackend::instance returns an installed backend when one is set and the LinuxRegistry
 * otherwise.
 */
#include "platform/desk/registry.h"

#include "platform/base/codepage.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <vector>

namespace vz::desk {

// ---------------------------------------------------------------------------------------------
// Backend in force

namespace {

// Not owned; null means the default backend is used, and install swaps it in or out.
RegistryBackend* s_installed = nullptr;

// A function-local static, so the LinuxRegistry is created on first use; its facts are filled only
// on the first read.
RegistryBackend& defaultBackend() {
  static LinuxRegistry backend;
  return backend;
}

// SkipEmptyParts drops empty parts, so "A\\\\B\\" gives ["A","B"], and an empty or separator-only
// path names the root itself.
QStringList pathParts(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

RegistryBackend& RegistryBackend::instance() { return s_installed ? *s_installed : defaultBackend(); }

// Returning the previous pointer lets RegistryBackendGuard restore it, so guards can nest.
RegistryBackend* RegistryBackend::install(RegistryBackend* backend) { return std::exchange(s_installed, backend); }

// ---------------------------------------------------------------------------------------------
// Values as bytes

RegValue RegValue::fromBytes(quint32 typeNumber, const QByteArray& bytes) {
  RegValue v;
  // Any type number is accepted, including unknown ones, and raw keeps the bytes so bytes() gives
  // them back unchanged.
  v.type = static_cast<RegType>(typeNumber);
  v.raw = bytes;
  switch (v.type) {
    case RegType::Sz:
    case RegType::ExpandSz: {
      // Text stops at the first zero byte; bytes without one are taken whole.
      const qsizetype end = bytes.indexOf('\0');
      v.text = fromAnsi(end < 0 ? bytes : bytes.left(end));
      break;
    }
    case RegType::MultiSz: {
      // Only trailing zeros are chopped, so inner zeros remain in text as separators: "a\0b\0\0"
      // becomes "a\0b".
      QByteArray b = bytes;
      while (b.endsWith('\0')) b.chop(1);
      v.text = fromAnsi(b);
      break;
    }
    case RegType::Dword:
      // Reads at most four bytes, low byte first, starting from the highest index: bytes 01 02
      // give 0x02, then 0x0201 = 513; missing bytes count as zero.
      for (qsizetype i = std::min<qsizetype>(bytes.size(), 4) - 1; i >= 0; --i)
        v.dword = v.dword << 8 | static_cast<quint8>(bytes[i]);
      break;
    default:
      break;
  }
  return v;
}

QByteArray RegValue::bytes() const {
  // Raw bytes take precedence over text and dword, so a value read through fromBytes is written
  // back exactly.
  if (raw) return *raw;
  switch (type) {
    case RegType::Sz:
    case RegType::ExpandSz:
      return toAnsi(text) + '\0';
    case RegType::MultiSz:
      // Empty multi-string text gives no bytes; otherwise two zeros close the last string and the
      // list.
      return text.isEmpty() ? QByteArray() : toAnsi(text) + QByteArray(2, '\0');
    case RegType::Dword: {
      QByteArray b(4, '\0');
      // Low byte first: 513 becomes 01 02 00 00.
      for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(dword >> (8 * i) & 0xFF);
      return b;
    }
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------
// In memory

struct MemoryRegistry::Key {
  QString name;
  // Creation order here is the order subKeys reports.
  std::vector<std::unique_ptr<Key>> children;  // in creation order
  std::vector<std::pair<QString, RegValue>> values;

  // Returns the first child whose name matches without regard to case.
  Key* child(const QString& n) const {
    for (const auto& c : children)
      if (sameName(c->name, n)) return c.get();
    return nullptr;
  }
  RegValue* findValue(const QString& n) {
    for (auto& [valueName, v] : values)
      if (sameName(valueName, n)) return &v;
    return nullptr;
  }
};

MemoryRegistry::MemoryRegistry() {
  // Only these five roots exist, so paths under the performance-data or dyn-data roots are never
  // found and createKey answers file-not-found for them.
  for (RegRoot root : {kHkeyClassesRoot, kHkeyCurrentUser, kHkeyLocalMachine, kHkeyUsers, kHkeyCurrentConfig})
    m_roots[root] = std::make_unique<Key>();
}

MemoryRegistry::~MemoryRegistry() = default;

// Walks down one path part at a time from the root; an empty path returns the root key itself.
const MemoryRegistry::Key* MemoryRegistry::find(RegRoot root, const QString& path) const {
  const auto it = m_roots.find(root);
  if (it == m_roots.end()) return nullptr;
  const Key* key = it->second.get();
  for (const QString& part : pathParts(path)) {
    key = key->child(part);
    if (!key) return nullptr;
  }
  return key;
}

MemoryRegistry::Key* MemoryRegistry::find(RegRoot root, const QString& path) {
  // The non-const overload reuses the const walk rather than repeating it.
  return const_cast<Key*>(std::as_const(*this).find(root, path));
}

bool MemoryRegistry::keyExists(RegRoot root, const QString& path) const { return find(root, path) != nullptr; }

std::optional<RegValue> MemoryRegistry::value(RegRoot root, const QString& path, const QString& name) const {
  // findValue has only a non-const form, so the key pointer is cast; the value is returned as a
  // copy.
  Key* key = const_cast<Key*>(find(root, path));
  if (!key) return std::nullopt;
  const RegValue* v = key->findValue(name);
  return v ? std::optional<RegValue>(*v) : std::nullopt;
}

QStringList MemoryRegistry::subKeys(RegRoot root, const QString& path) const {
  QStringList names;
  if (const Key* key = find(root, path))
    for (const auto& c : key->children) names.append(c->name);
  return names;
}

QStringList MemoryRegistry::valueNames(RegRoot root, const QString& path) const {
  QStringList names;
  if (const Key* key = find(root, path))
    for (const auto& [name, v] : key->values) names.append(name);
  return names;
}

// Existing parts are reused and only missing ones are added, keeping the spelling of their first
// creation: after "A\\b", creating "a\\B\\c" adds only "c".
int MemoryRegistry::createKey(RegRoot root, const QString& path) {
  const auto it = m_roots.find(root);
  if (it == m_roots.end()) return regerror::kFileNotFound;
  Key* key = it->second.get();
  for (const QString& part : pathParts(path)) {
    Key* next = key->child(part);
    if (!next) {
      key->children.push_back(std::make_unique<Key>());
      next = key->children.back().get();
      next->name = part;
    }
    key = next;
  }
  return regerror::kSuccess;
}

int MemoryRegistry::setValue(RegRoot root, const QString& path, const QString& name, const RegValue& value) {
  Key* key = find(root, path);
  if (!key) return regerror::kFileNotFound;
  // An existing value is replaced in place and keeps its position and name spelling; a new name is
  // appended, so valueNames lists values in first-set order.
  if (RegValue* v = key->findValue(name))
    *v = value;
  else
    key->values.emplace_back(name, value);
  return regerror::kSuccess;
}

int MemoryRegistry::deleteValue(RegRoot root, const QString& path, const QString& name) {
  Key* key = find(root, path);
  if (!key) return regerror::kFileNotFound;
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (sameName(it->first, name)) {
      key->values.erase(it);
      return regerror::kSuccess;
    }
  }
  return regerror::kFileNotFound;
}

int MemoryRegistry::deleteKey(RegRoot root, const QString& path) {
  const QStringList parts = pathParts(path);
  // An empty or separator-only path names the root.
  if (parts.isEmpty()) return regerror::kAccessDenied;  // a root cannot be deleted
  // The parent path joins all parts but the last; for a one-part path it is "", which is the root.
  Key* parent = find(root, QStringList(parts.mid(0, parts.size() - 1)).join(QLatin1Char('\\')));
  if (!parent) return regerror::kFileNotFound;
  for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
    if (!sameName((*it)->name, parts.last())) continue;
    // Subkeys block deletion, values do not; the key's values are dropped with it.
    if (!(*it)->children.empty()) return regerror::kAccessDenied;
    parent->children.erase(it);
    return regerror::kSuccess;
  }
  return regerror::kFileNotFound;
}

// Nothing needs writing, so existing roots succeed and unknown roots answer file-not-found.
int MemoryRegistry::flush(RegRoot root) { return m_roots.count(root) ? regerror::kSuccess : regerror::kFileNotFound; }

// ---------------------------------------------------------------------------------------------
// Linux facts

namespace {

// Key paths that facts() fills.
const QString kInternetSettings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString kSpreadsheetCommand = QStringLiteral("Applications\\excel.exe\\shell\\open\\command");
const QString kSpreadsheetVersion = QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer");
const QString kArchiveComponent = QStringLiteral("Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5");
const QString kBrowser = QStringLiteral("Software\\Microsoft\\Internet Explorer");

// The Exec line of a desktop entry's [Desktop Entry] group.
QString desktopExec(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool inEntry = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    // A group header switches groups; only an Exec line inside [Desktop Entry] counts, and the
    // first such line wins.
    if (line.startsWith(QLatin1Char('['))) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (inEntry && line.startsWith(QLatin1String("Exec="))) return line.mid(5).trimmed();
  }
  return {};
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// '"/usr/bin/program" args "%1"' from an Exec line; field codes are dropped.
QString commandFromExec(const QString& exec) {
  // splitCommand honours quoting; the first word is the program.
  QStringList parts = QProcess::splitCommand(exec);
  if (parts.isEmpty()) return {};
  QString program = parts.takeFirst();
  // A bare program name is resolved through PATH; if it is not found the command stays empty and
  // the entry is skipped.
  if (!program.startsWith(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
  if (program.isEmpty()) return {};
  QString command = quoted(program);
  for (QString arg : parts) {
    // Field codes are dropped and the file placeholder is added at the end: "libreoffice --calc
    // %U" becomes "\"/usr/bin/libreoffice\" --calc \"%1\"" when the program resolves there.
    if (arg.size() == 2 && arg.startsWith(QLatin1Char('%'))) continue;  // %f %F %u %U %i %c %k
    // "%%" is the desktop-entry escape for a literal percent sign.
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    command += QLatin1Char(' ') + (arg.contains(QLatin1Char(' ')) ? quoted(arg) : arg);
  }
  return command + QStringLiteral(" \"%1\"");
}

}  // namespace

LinuxRegistry::LinuxRegistry()
    : LinuxRegistry(QProcessEnvironment::systemEnvironment(), &LinuxRegistry::xdgDefaultApp,
                    QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                    [] { return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(); }) {}

LinuxRegistry::LinuxRegistry(QProcessEnvironment environment, DefaultAppQuery query, QStringList applicationDirs,
                             std::function<bool()> browserAvailable)
    : m_environment(std::move(environment)),
      m_query(std::move(query)),
      m_applicationDirs(std::move(applicationDirs)),
      m_browserAvailable(std::move(browserAvailable)) {}

QString LinuxRegistry::proxyFromEnvironment(const QProcessEnvironment& environment) {
  // Tried in this order: https before http before all_proxy, lower case before upper case; the
  // first usable value wins.
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
    const QString raw = environment.value(QString::fromLatin1(name)).trimmed();
    if (raw.isEmpty()) continue;
    // "host:port" or a URL; a user name or password in it is never passed on.
    const QUrl url = QUrl::fromUserInput(raw.contains(QStringLiteral("://")) ? raw : QStringLiteral("http://") + raw);
    // An unparseable or hostless value is skipped and the next variable is tried.
    if (!url.isValid() || url.host().isEmpty()) continue;
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
  }
  return {};
}

QString LinuxRegistry::xdgDefaultApp(const QString& mimeType) {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return {};
  QProcess process;
  process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  // Waits at most three seconds; on a timeout the process is killed and reaped, and the answer is
  // empty.
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  // Only the first line of output, trimmed, is the desktop entry id.
  return QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

const MemoryRegistry& LinuxRegistry::facts() const {
  // Built once and cached in the mutable member, so const readers can fill it; later changes to
  // the environment or the desktop defaults are not seen.
  if (m_facts) return *m_facts;
  auto facts = std::make_unique<MemoryRegistry>();

  // ProxyEnable is always written as 0 or 1; ProxyServer is written only when a proxy was found.
  const QString proxy = proxyFromEnvironment(m_environment);
  facts->createKey(kHkeyCurrentUser, kInternetSettings);
  facts->setValue(kHkeyCurrentUser, kInternetSettings, QStringLiteral("ProxyEnable"),
                  RegValue::number(proxy.isEmpty() ? 0 : 1));
  if (!proxy.isEmpty())
    facts->setValue(kHkeyCurrentUser, kInternetSettings, QStringLiteral("ProxyServer"), RegValue::sz(proxy));

  // MIME types are tried in order; the first whose desktop entry yields a command sets both
  // spreadsheet keys and ends the loop.
  for (const char* mime : {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                           "application/vnd.oasis.opendocument.spreadsheet", "application/vnd.ms-excel"}) {
    const QString id = m_query ? m_query(QString::fromLatin1(mime)) : QString();
    // A desktop entry id is a plain file name.
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/'))) continue;
    QString command;
    // The first folder holding the entry decides; if its Exec line gives no command, the next MIME
    // type is tried.
    for (const QString& dir : m_applicationDirs) {
      if (QFile::exists(dir + QLatin1Char('/') + id)) {
        command = commandFromExec(desktopExec(dir + QLatin1Char('/') + id));
        break;
      }
    }
    if (command.isEmpty()) continue;
    facts->createKey(kHkeyClassesRoot, kSpreadsheetCommand);
    // An empty value name is the key's default value.
    facts->setValue(kHkeyClassesRoot, kSpreadsheetCommand, QString(), RegValue::sz(command));
    facts->createKey(kHkeyLocalMachine, kSpreadsheetVersion);
    facts->setValue(kHkeyLocalMachine, kSpreadsheetVersion, QString(), RegValue::sz(id));
    break;
  }

  // Written unconditionally.
  facts->createKey(kHkeyLocalMachine, kArchiveComponent);
  facts->setValue(kHkeyLocalMachine, kArchiveComponent, QStringLiteral("Install"), RegValue::number(1));

  // An empty browser check, the constructor's default, leaves the browser key missing.
  if (m_browserAvailable && m_browserAvailable()) {
    facts->createKey(kHkeyLocalMachine, kBrowser);
    facts->setValue(kHkeyLocalMachine, kBrowser, QStringLiteral("Version"), RegValue::sz(QStringLiteral("9.11")));
  }

  m_facts = std::move(facts);
  return *m_facts;
}

// Reads go to the cached facts; writes are refused inline with access denied.
bool LinuxRegistry::keyExists(RegRoot root, const QString& path) const { return facts().keyExists(root, path); }

std::optional<RegValue> LinuxRegistry::value(RegRoot root, const QString& path, const QString& name) const {
  return facts().value(root, path, name);
}

QStringList LinuxRegistry::subKeys(RegRoot root, const QString& path) const { return facts().subKeys(root, path); }

QStringList LinuxRegistry::valueNames(RegRoot root, const QString& path) const {
  return facts().valueNames(root, path);
}

}  // namespace vz::desk
