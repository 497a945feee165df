/*
 * Judges stored zip entry names before extraction and turns stored name bytes into text.
 * checkEntryName runs cheap byte checks first, then splits on either separator to look for "..",
 * then reads the file-type bits from the attributes. verdictText gives the German text for each
 * verdict, empty for Ok. storedText chooses its decoding from the flag bit, the host system and
 * whether the bytes are valid UTF-8.
 */
#include "platform/zipengine/entryname.h"

#include <QList>

namespace vz::zipengine {

NameVerdict checkEntryName(const QByteArray& name, uint8_t hostSystem, uint32_t externalAttributes) {
  if (name.isEmpty()) return NameVerdict::Empty;
  if (name.contains('\0')) return NameVerdict::Nul;
  if (name.startsWith('/') || name.startsWith('\\')) return NameVerdict::Absolute;
  // A ':' as the second byte catches "C:" even without a following separator, as in "C:name".
  if (name.size() >= 2 && name[1] == ':') return NameVerdict::Drive;
  QByteArray norm = name;
  norm.replace('\\', '/');
  // Only whole components count: "a..b" passes, while "a/../b" and "a\..\b" are refused.
  for (const QByteArray& part : norm.split('/'))
    if (part == "..") return NameVerdict::ParentRef;
  // Unix hosts (3) and the Info-ZIP Unix-style hosts keep the file type in the high word.
  const uint32_t mode = externalAttributes >> 16;
  // Any non-zero high word is read as a Unix mode, even from other hosts.
  if (hostSystem == 3 || hostSystem == 19 || mode != 0) {
    // These are the standard POSIX file-type bits: 0120000 is a symbolic link, and the others are
    // a character device, a block device, a FIFO and a socket.
    const uint32_t type = mode & 0170000;
    if (type == 0120000) return NameVerdict::Link;
    if (type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000) return NameVerdict::Device;
  }
  return NameVerdict::Ok;
}

QString verdictText(NameVerdict v) {
  switch (v) {
    case NameVerdict::Ok:
      return {};
    case NameVerdict::Empty:
      return QStringLiteral("leerer Name");
    case NameVerdict::Nul:
      return QStringLiteral("Nullzeichen im Namen");
    case NameVerdict::Absolute:
      return QStringLiteral("absoluter Pfad");
    case NameVerdict::Drive:
      return QStringLiteral("Laufwerksangabe");
    case NameVerdict::ParentRef:
      return QStringLiteral("Verweis auf übergeordneten Ordner");
    case NameVerdict::Link:
      return QStringLiteral("symbolische Verknüpfung");
    case NameVerdict::Device:
      return QStringLiteral("Gerätedatei");
  }
  return {};
}

}  // namespace vz::zipengine

#include <QStringDecoder>

#include "platform/base/codepage.h"

namespace vz::zipengine {

QString storedText(const QByteArray& raw, uint8_t hostSystem, uint16_t flags) {
  if (flags & 0x0800) return QString::fromUtf8(raw);
  if (hostSystem == 0 || hostSystem == 6 || hostSystem == 11) return decode(CodePage::Oem, raw);
  // A stateful decoder is used so that hasError() reveals invalid sequences, which
  // QString::fromUtf8 would silently replace.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString s = utf8.decode(raw);
  if (!utf8.hasError()) return s;
  return decode(CodePage::Ansi, raw);
}

}  // namespace vz::zipengine
