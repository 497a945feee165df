/*
 * Builds the update settings from the school's VUZIRE.INI and the proxy file beside it, fills in
 * defaults, and turns them into HTTP client options and address parts. current() reads both files
 * anew on each call. The CA file comes only from the test setter.
 */
#include "update/updatesettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/globalstore.h"
#include "core/inifile.h"

namespace vz {
namespace {

// Holds the CA file set by setUpdateCaFileForTests; it is empty until then.
QString& testCaFile() {
  static QString file;
  return file;
}

// Zero, negative or missing values keep the fallback: Wartezeit=0 leaves 30 seconds.
int seconds(const IniFile& ini, const char* key, int fallback) {
  const int n = ini.getInt(QStringLiteral("Update"), QLatin1String(key));
  return n > 0 ? n : fallback;
}

}  // namespace

void setUpdateCaFileForTests(const QString& caFile) { testCaFile() = caFile; }

ZeboIniFile::ZeboIniFile(const QString& fileName) {
  QString name = fileName;
  // Only the file-name part is checked for a dot: "ZEBO_PC" becomes "ZEBO_PC.INI", while
  // "ZEBO_PC.ini" stays as it is.
  if (!QFileInfo(name).fileName().contains(QLatin1Char('.'))) name += QStringLiteral(".INI");
  m_path = QFileInfo(name).isRelative() ? QDir::current().filePath(name) : name;
}

QString ZeboIniFile::getString(const QString& section, const QString& key) const {
  return IniFile(m_path).getString(section, key);
}

UpdateSettings UpdateSettings::current() {
  const QString dir = globalText("CINIPFAD");
  const IniFile ini(dir + QStringLiteral("VUZIRE.INI"));
  UpdateSettings s;
  s.baseUrl = ini.getString(QStringLiteral("Update"), QStringLiteral("Adresse")).trimmed();
  if (s.baseUrl.isEmpty()) s.baseUrl = QLatin1String(kDefaultUpdateUrl);
  // The trailing slash lets fileUrl simply append a name.
  if (!s.baseUrl.endsWith(QLatin1Char('/'))) s.baseUrl += QLatin1Char('/');
  s.feedUrl = ini.getString(QStringLiteral("Update"), QStringLiteral("Nachrichten")).trimmed();
  if (s.feedUrl.isEmpty()) s.feedUrl = globalText("CRSS");
  s.installer = ini.getString(QStringLiteral("Update"), QStringLiteral("Installationsbefehl")).trimmed();
  s.connectSeconds = seconds(ini, "Verbindungszeit", s.connectSeconds);
  s.stallSeconds = seconds(ini, "Wartezeit", s.stallSeconds);
  // An all-blank value means no proxy; any other is taken as it stands.
  const QString proxy =
      ZeboIniFile(dir + QStringLiteral("ZEBO_PC.ini")).getString(QStringLiteral("Zebo_PC"), QStringLiteral("Proxy"));
  if (!proxy.trimmed().isEmpty()) s.proxy = proxy;
  return s;
}

net::HttpOptions UpdateSettings::httpOptions() const {
  net::HttpOptions o;
  o.proxy = proxy;
  o.caFile = testCaFile();
  o.connectTimeoutMs = connectSeconds * 1000;
  o.stallTimeoutMs = stallSeconds * 1000;
  o.allowPlainHttp = false;
  return o;
}

QString UpdateSettings::serverPart() const {
  const qsizetype slash = baseUrl.indexOf(QLatin1Char('/'), 8);
  return slash < 0 ? baseUrl : baseUrl.left(slash);
}

QString UpdateSettings::folderPart() const {
  const qsizetype slash = baseUrl.indexOf(QLatin1Char('/'), 8);
  return slash < 0 ? QStringLiteral("/") : baseUrl.mid(slash);
}

QString UpdateSettings::fileUrl(const QString& name) const { return baseUrl + name; }

bool UpdateSettings::isSecureUrl(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  // Besides parsing in strict mode, the scheme must be https in any case, and a host must be
  // present.
  return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

}  // namespace vz
