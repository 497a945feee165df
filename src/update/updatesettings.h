#pragma once

#include <QString>

#include "platform/net/httpclient.h"

namespace vz {

// Where updates and news come from and how they are fetched. The administrator sets them in the
// school's VUZIRE.INI, section [Update]:
//   Adresse=https://…/updates/vuzire/   the update folder on the server (https only)
//   Nachrichten=https://…/vuzire.xml    the news feed (default: the program's CRSS)
//   Installationsbefehl=…               the program that installs a downloaded update; it gets
//                                       the update directory as its last argument
//   Verbindungszeit=15, Wartezeit=30    seconds to connect, and without data before giving up
// The proxy is ZEBO_PC.INI [Zebo_PC] Proxy ("host:port") in the same directory.
struct UpdateSettings {
  QString baseUrl;
  QString feedUrl;
  QString installer;
  QString proxy;
  int connectSeconds = 15;
  int stallSeconds = 30;

  // The settings of the running school (CINIPFAD).
  static UpdateSettings current();
  // The client options for these settings (plain http is never allowed).
  net::HttpOptions httpOptions() const;

  // The update base address's parts: server ("https://host") and folder ("/updates/vuzire/").
  QString serverPart() const;
  QString folderPart() const;
  // The address of a file of the update folder.
  QString fileUrl(const QString& name) const;
  // Whether the address may be used at all (https).
  static bool isSecureUrl(const QString& url);
};

// The reader of the proxy settings file "ZEBO_PC.INI": a name without "." gets ".INI", a name
// without a folder lies in the current directory.
class ZeboIniFile {
 public:
  explicit ZeboIniFile(const QString& fileName);
  const QString& fullPath() const { return m_path; }
  // The value, empty when the key (or the file) is missing.
  QString getString(const QString& section, const QString& key) const;

 private:
  QString m_path;
};

// The default update folder on the maker's server.
inline constexpr const char* kDefaultUpdateUrl = "https://www.quillmar.de/updates/vuzire/";

// Test seam: a CA file that the clients trust in place of the system's store (a test server's
// own certificate). Only code sets it; no setting reaches it.
void setUpdateCaFileForTests(const QString& caFile);

}  // namespace vz
