// Command-line tool over the zip library, for trying it on real archives and timing it:
//   vuzire-ziptool list ARCHIVE | test ARCHIVE | extract ARCHIVE DIR [PASSWORD]
//                  add ARCHIVE FILE… | delete ARCHIVE NAME… | sfx ARCHIVE STUB OUT | unsfx ARCHIVE OUT
//                  span ARCHIVE DIR VOLUMESIZE | join FIRST-OR-LAST-VOLUME OUT
// Prints what it did; exits with 1 on failure and 2 on wrong use.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/base/clocale.h"
#include "zip/utlzipfile.h"

using namespace vz;

namespace {

class Reporter : public UtlZipEvents {
 public:
  Value onUtlZipMessage(int code, const QString& text) override {
    std::fprintf(stderr, "%s%s\n", code ? "Fehler: " : "", qPrintable(text));
    if (code) ++errors;
    return false;
  }
  int errors = 0;
};

int usage() {
  std::fprintf(stderr,
               "Aufruf: vuzire-ziptool list ARCHIV | test ARCHIV | extract ARCHIV ORDNER [KENNWORT]\n"
               "        add ARCHIV DATEI… | delete ARCHIV NAME… | sfx ARCHIV STUB AUSGABE | unsfx ARCHIV AUSGABE\n"
               "        span ARCHIV ORDNER BAENDGROESSE | join ERSTER-ODER-LETZTER-BAND AUSGABE\n");
  return 2;
}

int list(UtlZipFile& zip) {
  if (zip.fileName().isEmpty()) return 1;
  std::printf("%10s %10s %4s  %-10s %-8s  %s\n", "Größe", "gepackt", "%", "Datum", "Zeit", "Name");
  for (const UtlZipDirEntry& e : zip.contents()) {
    std::printf("%10u %10u %3d%%  %-10s %-8s  %s%s\n", static_cast<unsigned>(e.uncompressedSize()),
                static_cast<unsigned>(e.compressedSize()), e.ratio(), qPrintable(dtoc(e.fileDate())),
                qPrintable(e.fileTime()), qPrintable(e.fileName()), e.crypted() ? " (verschlüsselt)" : "");
  }
  std::printf("%u Einträge, Daten ab Byte %u%s\n", zip.filesCount(), zip.zipStart(),
              zip.lastDisk() ? qPrintable(QStringLiteral(", %1 Bände").arg(zip.lastDisk() + 1)) : "");
  if (!zip.zipComment().isEmpty()) std::printf("Kommentar: %s\n", qPrintable(zip.zipComment()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vz::useCNumberFormat();
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) return usage();
  const QString cmd = args[0];
  Reporter reporter;
  UtlZipFile zip(QString(), &reporter);
  zip.setUnattended(true);
  // Warnings (offsets that do not count a program in front, bytes after the end) are printed, and
  // the archive is read on, as Info-ZIP's unzip reads it.
  auto failed = [&] {
    const int code = zip.errCode();
    return (code != 0 && code != 10203 && code != 10204) || reporter.errors > 0;
  };

  if (cmd == QLatin1String("list")) {
    zip.setFileName(args[1]);
    return failed() ? 1 : list(zip);
  }
  if (cmd == QLatin1String("test") || cmd == QLatin1String("extract")) {
    const bool test = cmd == QLatin1String("test");
    if ((test && args.size() != 2) || (!test && (args.size() < 3 || args.size() > 4))) return usage();
    zip.setFileName(args[1]);
    if (failed()) return 1;
    zip.extractOptions().setTest(test);
    zip.extractOptions().setOverwrite(true);
    zip.extractOptions().setDirNames(true);
    if (!test) zip.setExtractDir(args[2]);
    if (args.size() == 4) zip.setPassword(args[3]);
    zip.filesArg() << QStringLiteral("*.*");
    zip.extract();
    std::printf("%u Dateien %s, %d Fehler\n", zip.filesOperated(), test ? "geprüft" : "entpackt", zip.filesFailed());
    return failed() || zip.filesFailed() > 0 ? 1 : 0;
  }
  if (cmd == QLatin1String("add") || cmd == QLatin1String("delete")) {
    if (args.size() < 3) return usage();
    zip.setFileName(args[1]);
    if (failed()) return 1;
    zip.addOptions().setDirNames(true);
    zip.addOptions().setRecurseDirs(true);
    zip.setFilesArg(args.mid(2));
    if (cmd == QLatin1String("add")) {
      zip.add();
      std::printf("%u Einträge hinzugefügt\n", zip.filesOperated());
    } else {
      zip.deleteFiles();
      std::printf("%u Einträge gelöscht\n", zip.filesOperated());
    }
    return failed() || zip.filesOperated() == 0 ? 1 : 0;
  }
  if (cmd == QLatin1String("sfx") || cmd == QLatin1String("unsfx")) {
    const bool sfx = cmd == QLatin1String("sfx");
    if (args.size() != (sfx ? 4 : 3)) return usage();
    // The conversion replaces its source; the tool works on a copy so that ARCHIVE stays.
    const QString out = QFileInfo(args.last()).absoluteFilePath();
    const QString work = QFileInfo(out).absolutePath() + (sfx ? "/.ziptool-work.zip" : "/.ziptool-work.exe");
    QFile::remove(work);
    if (!QFile::copy(args[1], work)) return 1;
    zip.setFileName(work);
    if (failed()) return 1;
    if (sfx) zip.setSfxFullPath(args[2]);
    const int r = sfx ? zip.convert2Sfx(out) : zip.convert2Zip(out);
    QFile::remove(work);
    if (r != 1) return 1;
    std::printf("%s geschrieben (%u Einträge, Daten ab Byte %u)\n", qPrintable(out), zip.filesCount(), zip.zipStart());
    return 0;
  }
  if (cmd == QLatin1String("span")) {
    if (args.size() != 4) return usage();
    const QString out = args[2] + "/" + QFileInfo(args[1]).fileName();
    zip.setMaxVolumeSize(args[3].toUInt());
    zip.setMinFreeVolumeSize(std::min<uint32_t>(65536, zip.maxVolumeSize()));
    if (zip.maxVolumeSize() == 0) return usage();
    const int r = zip.writeSpan(QFileInfo(args[1]).absoluteFilePath(), out);
    if (r != 0) return 1;
    std::printf("%d Bände geschrieben, der letzte: %s\n", zip.lastDisk() + 1, qPrintable(zip.lastWrittenFile()));
    return 0;
  }
  if (cmd == QLatin1String("join")) {
    if (args.size() != 3) return usage();
    // The first volume NAME.z01 names its set; the join starts from the last one, NAME.zip.
    QFileInfo in(args[1]);
    QString last = in.absoluteFilePath();
    if (in.suffix().toLower() == QLatin1String("z01")) last = in.absolutePath() + "/" + in.completeBaseName() + ".zip";
    QString out = QFileInfo(args[2]).absoluteFilePath();
    const int r = zip.readSpan(last, out);
    if (r != 0) return 1;
    std::printf("%s geschrieben\n", qPrintable(out));
    return 0;
  }
  return usage();
}
