/*
 * Sets up the program's identity and defaults: the product name for the platform layer, the
 * default keys of both settings files, the global-store constants, and the browser and
 * dotted-version checks. iniDatei reads CINIPFAD, CDATPFAD and the QXINIDATEI that generateGlobals
 * stores, and feeds the default lists through writeMissing. generateGlobals itself reads
 * VUZIRE.INI from CINIPFAD, so that global has to be set before it runs.
 */
#include "core/programconstants.h"

#include "platform/base/product.h"

#include <QStandardPaths>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/schooltree.h"
#include "core/qxuserini.h"
#include "platform/base/privateprofile.h"

namespace vz {

void installProductSettings() {
  setProductSettings({QString::fromLatin1(kProgramName), QString::fromLatin1(kProgramId)});
}
namespace {

// A reference to one function-local static, so a source set by setBrowserVersionSource serves
// every later checkIe; an empty function is allowed, and checkIe then reports no browser.
std::function<QString()>& browserSource() {
  static std::function<QString()> source = [] {
    // The version text of the newest Windows browser, whose first digit is what counts.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() ? QString() : QStringLiteral("9.11");
  };
  return source;
}

// Writes the keys that are missing, in one locked step.
bool writeMissing(const QString& file, const std::vector<IniDefault>& defaults) {
  PrivateProfile profile(file);
  // Each default is looked up first and written only when its key is absent, so changed values
  // survive; the lambda answers whether any key was added, and writeMissing returns the update's
  // result.
  return profile.update([&](ProfileEdit& edit) {
    bool changed = false;
    for (const IniDefault& d : defaults) {
      if (edit.readString(d.section, d.key)) continue;
      edit.writeString(d.section, d.key, d.value);
      changed = true;
    }
    return changed;
  });
}

}  // namespace

std::vector<IniDefault> vuzireIniDefaults(const QString& dataDirectory) {
  const auto s = [](const char* text) { return QString::fromLatin1(text); };
  return {
      {s("Programm"), s("Name"), s("VU-Zire")},
      {s("Setup"), s("Maximized"), s("1")},
      {s("Setup"), s("Backup"), s("1")},
      {s("Setup"), s("Datenverzeichnis"), dataDirectory},
      {s("Setup"), s("Computername"), s("QX1")},
      {s("Sicherheitskopie"), s("Datum"), QString()},
      {s("Sicherheitskopie"), s("Uhrzeit"), QString()},
  };
}

std::vector<IniDefault> qxUserIniDefaults() {
  using namespace qxuser;
  std::vector<IniDefault> keys = {{QStringLiteral("Programm"), QStringLiteral("Name"), QStringLiteral("VU-Zire")},
                                  {kBenutzer, kUserZahl, QStringLiteral("0")}};
  for (int i = 1; i <= 5; ++i) keys.push_back({kBenutzer, QStringLiteral("QX%1").arg(i), kAbgemeldet});
  keys.push_back({kBenutzer, kZugang, QStringLiteral("Ja")});
  keys.push_back({kInventar, kNummerLaenge, QStringLiteral("0")});
  keys.push_back({kNetzbetrieb, kNetz, QStringLiteral("1")});
  return keys;
}

void generateGlobals(bool startUp) {
  const IniFile vuzire(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"));
  const QString extra = vuzire.getString(QStringLiteral("Setup"), QStringLiteral("Zusatztitel"));
  // The school's name (the title addition) and place, for the login, the about box and the
  // printouts; read again after the settings dialog so that they follow at once.
  setGlobal(Symbol(QStringLiteral("CNS")), extra.trimmed());
  setGlobal(Symbol(QStringLiteral("CSO")),
            vuzire.getString(QStringLiteral("Setup"), QStringLiteral("Schulort")).trimmed());
  const QString name = QLatin1String(kProgramName), version = QLatin1String(kProgramVersion);
  // Padded with blanks to 12 characters: "VUZIRE.EXE" has ten, so two blanks follow; programFacts
  // trims them when it falls back to this name.
  setGlobal(Symbol(QStringLiteral("QXEXE")), QStringLiteral("VUZIRE.EXE").leftJustified(12));
  setGlobal(Symbol(QStringLiteral("QXPRGNAME")), name);
  setGlobal(Symbol(QStringLiteral("QXVERSION")), version);
  setGlobal(Symbol(QStringLiteral("ERSTELLUNGSDATUM")), buildDateText());
  setGlobal(Symbol(QStringLiteral("QXINIDATEI")), QStringLiteral("VUZIRE.INI"));
  // The untrimmed addition follows three blanks: with Zusatztitel "Schule 001" the title is
  // "VU-ZIRE 4.1.006   Schule 001".
  setGlobal(Symbol(QStringLiteral("QXTITEL")), name + QLatin1Char(' ') + version + QStringLiteral("   ") + extra);
  setGlobal(Symbol(QStringLiteral("CRSS")), QStringLiteral("https://www.quillmar.de/rss/vuzire.xml"));
  if (startUp) setGlobal(Symbol(QStringLiteral("ETATOPEN")), 0);
}

bool iniDatei() {
  const QString iniDir = globalText("CINIPFAD");
  const QString dataDir = globalText("CDATPFAD");
  bool ok = writeMissing(iniDir + globalText("QXINIDATEI"), vuzireIniDefaults(dataDir));
  // writeMissing stands left of && so QXuser.INI is still written after VUZIRE.INI failed; ok then
  // stays false.
  if (!isNetworkPath(dataDir)) ok = writeMissing(qxuser::path(dataDir), qxUserIniDefaults()) && ok;
  return ok;
}

int ieMajorVersion(const QString& versionText) {
  // Only the first character counts: "10.0" gives 1, while " 9" and an empty text give 0.
  return !versionText.isEmpty() && versionText[0].isDigit() ? versionText[0].digitValue() : 0;
}

void setBrowserVersionSource(std::function<QString()> source) { browserSource() = std::move(source); }

void checkIe() {
  const QString text = browserSource() ? browserSource()() : QString();
  setGlobal(Symbol(QStringLiteral("IEVERSION")), ieMajorVersion(text));
}

bool checkVersion(const QString& newVersion, const QString& oldVersion) {
  const QStringList n = string2Array(newVersion, QStringLiteral(".")),
                    o = string2Array(oldVersion, QStringLiteral("."));
  for (int i = 0; i < 3; ++i) {
    const int a = i < n.size() ? profileInt(n[i]) : 0, b = i < o.size() ? profileInt(o[i]) : 0;
    if (a != b) return a > b;
  }
  return false;
}

QStringList string2Array(const QString& text, const QString& separator) {
  QStringList items = separator.isEmpty() ? QStringList{text} : text.split(separator, Qt::KeepEmptyParts);
  for (QString& item : items) item = item.trimmed();
  return items;
}

}  // namespace vz
