#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vz::desk {

// The stand-in for the Windows registry: a tree of keys below a few fixed roots, each key with
// named values of two kinds (text and 32-bit number). Key and value names match without regard
// to case; paths use "\" between keys. Operations answer Windows error codes, which the
// program's registry classes keep as their last error.

using RegRoot = quint32;
inline constexpr RegRoot kHkeyClassesRoot = 0x80000000;
inline constexpr RegRoot kHkeyCurrentUser = 0x80000001;
inline constexpr RegRoot kHkeyLocalMachine = 0x80000002;
inline constexpr RegRoot kHkeyUsers = 0x80000003;
inline constexpr RegRoot kHkeyPerformanceData = 0x80000004;
inline constexpr RegRoot kHkeyCurrentConfig = 0x80000005;
inline constexpr RegRoot kHkeyDynData = 0x80000006;

namespace regerror {
inline constexpr int kSuccess = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kAccessDenied = 5;
inline constexpr int kMoreData = 234;
inline constexpr int kNoMoreItems = 259;
}  // namespace regerror

enum class RegType : quint32 { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
  RegType type = RegType::None;
  QString text;       // Sz, ExpandSz, MultiSz (strings separated by a zero character)
  quint32 dword = 0;  // Dword
  // The stored bytes as written, for values of any type number; when unset the bytes follow from
  // text (Windows-1252 with a closing zero byte) or dword (four bytes, low byte first).
  std::optional<QByteArray> raw;
  static RegValue sz(QString t) { return {RegType::Sz, std::move(t), 0, std::nullopt}; }
  static RegValue number(quint32 n) { return {RegType::Dword, {}, n, std::nullopt}; }
  // A value of any type number with its bytes; text and dword are filled where the type has them.
  static RegValue fromBytes(quint32 type, const QByteArray& bytes);
  quint32 typeNumber() const { return static_cast<quint32>(type); }
  QByteArray bytes() const;
};

class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;

  virtual bool keyExists(RegRoot root, const QString& path) const = 0;
  // The value; an empty name is the key's default value. nullopt when the key or value is missing.
  virtual std::optional<RegValue> value(RegRoot root, const QString& path, const QString& name) const = 0;
  // Names of the key's subkeys in enumeration order (empty for a missing key).
  virtual QStringList subKeys(RegRoot root, const QString& path) const = 0;
  // Names of the key's values in enumeration order ("" for the default value).
  virtual QStringList valueNames(RegRoot root, const QString& path) const {
    Q_UNUSED(root);
    Q_UNUSED(path);
    return {};
  }

  // Creates every missing key along the path.
  virtual int createKey(RegRoot root, const QString& path) = 0;
  // Sets a value of an existing key.
  virtual int setValue(RegRoot root, const QString& path, const QString& name, const RegValue& value) = 0;
  virtual int deleteValue(RegRoot root, const QString& path, const QString& name) = 0;
  // Deletes a key that has no subkeys.
  virtual int deleteKey(RegRoot root, const QString& path) = 0;
  virtual int flush(RegRoot root) = 0;

  // The backend in force; the Linux facts backend until another is installed.
  static RegistryBackend& instance();
  // Installs a backend (not owned) and returns the previous one; nullptr restores the default.
  static RegistryBackend* install(RegistryBackend* backend);
};

// A registry in memory (tests, and the store behind the Linux facts).
class MemoryRegistry : public RegistryBackend {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;

  bool keyExists(RegRoot root, const QString& path) const override;
  std::optional<RegValue> value(RegRoot root, const QString& path, const QString& name) const override;
  QStringList subKeys(RegRoot root, const QString& path) const override;
  QStringList valueNames(RegRoot root, const QString& path) const override;
  int createKey(RegRoot root, const QString& path) override;
  int setValue(RegRoot root, const QString& path, const QString& name, const RegValue& value) override;
  int deleteValue(RegRoot root, const QString& path, const QString& name) override;
  int deleteKey(RegRoot root, const QString& path) override;
  int flush(RegRoot root) override;

 private:
  struct Key;
  const Key* find(RegRoot root, const QString& path) const;
  Key* find(RegRoot root, const QString& path);
  std::map<RegRoot, std::unique_ptr<Key>> m_roots;
};

// Answers the keys the program reads from the Linux facts they stand for; writes are refused
// (access denied), since nothing here is a registry.
//
// - HKCU "Software\Microsoft\Windows\CurrentVersion\Internet Settings": ProxyEnable (1 when the
//   environment names a proxy in https_proxy, http_proxy or all_proxy, either case) and
//   ProxyServer ("host:port", without scheme and without user name or password).
// - HKCR "Applications\excel.exe\shell\open\command" (default value): the command line of the
//   desktop's default spreadsheet program, '"/path/program" args "%1"'.
// - HKLM "SOFTWARE\Classes\Excel.Application\CurVer" (default value): the desktop entry of that
//   program ("libreoffice-calc.desktop"); missing when there is none.
// - HKLM "Software\Microsoft\NET Framework Setup\NDP\v3.5" Install = 1: the archive component
//   that key stands for is built into the program.
// - HKLM "Software\Microsoft\Internet Explorer" Version: "9.11" (what the newest Windows browser
//   reports) when the desktop can open web pages (xdg-open is installed); missing otherwise.
class LinuxRegistry : public RegistryBackend {
 public:
  // Default application for a MIME type: a desktop entry id, or empty.
  using DefaultAppQuery = std::function<QString(const QString& mimeType)>;

  LinuxRegistry();
  LinuxRegistry(QProcessEnvironment environment, DefaultAppQuery query, QStringList applicationDirs,
                std::function<bool()> browserAvailable = {});

  bool keyExists(RegRoot root, const QString& path) const override;
  std::optional<RegValue> value(RegRoot root, const QString& path, const QString& name) const override;
  QStringList subKeys(RegRoot root, const QString& path) const override;
  QStringList valueNames(RegRoot root, const QString& path) const override;
  int createKey(RegRoot, const QString&) override { return regerror::kAccessDenied; }
  int setValue(RegRoot, const QString&, const QString&, const RegValue&) override { return regerror::kAccessDenied; }
  int deleteValue(RegRoot, const QString&, const QString&) override { return regerror::kAccessDenied; }
  int deleteKey(RegRoot, const QString&) override { return regerror::kAccessDenied; }
  int flush(RegRoot) override { return regerror::kSuccess; }

  // The proxy of the environment as "host:port"; empty when none is set.
  static QString proxyFromEnvironment(const QProcessEnvironment& environment);
  // xdg-mime's answer (run directly, never through a shell); empty when it is missing or fails.
  static QString xdgDefaultApp(const QString& mimeType);

 private:
  const MemoryRegistry& facts() const;

  QProcessEnvironment m_environment;
  DefaultAppQuery m_query;
  QStringList m_applicationDirs;
  std::function<bool()> m_browserAvailable;
  mutable std::unique_ptr<MemoryRegistry> m_facts;
};

// Installs a backend for the lifetime of the guard.
class RegistryBackendGuard {
 public:
  explicit RegistryBackendGuard(RegistryBackend* b) : m_previous(RegistryBackend::install(b)) {}
  ~RegistryBackendGuard() { RegistryBackend::install(m_previous); }
  RegistryBackendGuard(const RegistryBackendGuard&) = delete;
  RegistryBackendGuard& operator=(const RegistryBackendGuard&) = delete;

 private:
  RegistryBackend* m_previous;
};

}  // namespace vz::desk
