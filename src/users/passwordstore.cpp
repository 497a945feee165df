/*
 * Keeps the program password as a PBKDF2-SHA256 verifier of four '$'-joined parts: method, rounds,
 * Base64 salt and Base64 digest. makeVerifier salts and digests a password. store splits a
 * verifier into four keys of the Passwort section inside one profile update. load parses those
 * keys back and rejoins them, and matches parses a verifier again and compares digests.
 * loadPasswort publishes a Ready verifier to CWP, checkPasswort reads CWP at each call, and
 * neuPasswort chains the dialog, the confirmation, the store and the reload. PasswordAttempts
 * counts failures and builds the message box for each one.
 */
#include "users/passwordstore.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <atomic>

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "platform/base/pathresolver.h"
#include "platform/base/privateprofile.h"

namespace vz {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
const QString kMethod = QStringLiteral("PBKDF2-SHA256");
const QString kSection = QStringLiteral("Passwort");

// One count for the whole process, read by every later store; atomic so a change from
// setIterations is seen without a lock.
std::atomic<int> g_iterations{PasswordStore::kDefaultIterations};

QByteArray digest(const QString& entry, const QByteArray& salt, int iterations) {
  // Blank-padded (or cut) to the stored length, so that trailing blanks do not count.
  const QByteArray padded = entry.leftJustified(kPasswordLength, QLatin1Char(' '), true).toUtf8();
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, padded, salt, iterations, kDigestBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
  // Parsed digests are always 32 bytes, so in practice only a wrong-length input stops here.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Every byte pair is folded into diff with no early exit, so the time does not depend on where
  // the first difference lies.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

struct Record {
  int iterations = 0;
  QByteArray salt, digest;
};

std::optional<Record> parse(const QString& method, const QString& rounds, const QString& salt, const QString& check) {
  Record p;
  bool ok = false;
  p.iterations = rounds.toInt(&ok);
  const auto decode = [](const QString& text) {
    // Decoding aborts on any invalid Base64 character; the result's status is what `!s` and `!d`
    // test below.
    return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  };
  const auto s = decode(salt), d = decode(check);
  // Rejected: another method, rounds that are no number or lie outside 1000..50000000, bad Base64,
  // a salt under 8 bytes, or a digest that is not 32 bytes.
  if (method != kMethod || !ok || p.iterations < PasswordStore::kMinIterations ||
      p.iterations > PasswordStore::kMaxIterations || !s || !d || s.decoded.size() < 8 ||
      d.decoded.size() != kDigestBytes)
    return std::nullopt;
  p.salt = s.decoded;
  p.digest = d.decoded;
  return p;
}

// Neither decimal digits nor Base64 contain '$', so splitting on it gives exactly four parts back.
QString joinVerifier(int iterations, const QByteArray& salt, const QByteArray& check) {
  return kMethod + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
         QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(check.toBase64());
}

}  // namespace

PasswordStore::PasswordStore(QString dataDirectory) : m_dataDirectory(std::move(dataDirectory)) {}

QString PasswordStore::filePath() const { return m_dataDirectory + QLatin1String(kFileName); }

int PasswordStore::iterations() { return g_iterations.load(); }
void PasswordStore::setIterations(int count) { g_iterations.store(count); }

PasswordStore::Loaded PasswordStore::load() const {
  Loaded result;
  const QFileInfo file(resolvePath(filePath()));
  // A missing file leaves the default Missing state.
  if (!file.exists()) return result;
  // Set before parsing, so every failure after this point reports an existing file as Damaged
  // rather than Missing.
  result.state = PasswordState::Damaged;
  const PrivateProfile profile(file.filePath());
  const auto read = [&](const char* key) {
    return profile.readString(kSection, QString::fromLatin1(key)).value_or(QString());
  };
  const std::optional<Record> record = parse(read("Verfahren"), read("Runden"), read("Salz"), read("Pruefwert"));
  if (!record) return result;
  result.state = PasswordState::Ready;
  // Rebuilt from the decoded values, so the verifier has the same form as one from makeVerifier.
  result.verifier = joinVerifier(record->iterations, record->salt, record->digest);
  return result;
}

bool PasswordStore::store(const QString& password, QString* error, bool onlyIfNone) const {
  // The slow digest runs before the profile update starts; fields 0 to 3 follow the order of
  // joinVerifier.
  const QStringList fields = makeVerifier(password, iterations()).split(QLatin1Char('$'));
  PrivateProfile profile(filePath());
  bool taken = false;
  const bool written = profile.update([&](ProfileEdit& edit) {
    // The file is checked inside the update, so a password that another workstation wrote since
    // the last load is seen and kept.
    if (onlyIfNone && edit.fileExisted()) {
      taken = true;
      return false;
    }
    edit.writeString(kSection, QStringLiteral("Verfahren"), fields[0]);
    edit.writeString(kSection, QStringLiteral("Runden"), fields[1]);
    edit.writeString(kSection, QStringLiteral("Salz"), fields[2]);
    edit.writeString(kSection, QStringLiteral("Pruefwert"), fields[3]);
    return true;
  });
  if (written && !taken) return true;
  if (error)
    *error =
        taken ? QStringLiteral("Ein anderer Arbeitsplatz hat soeben ein Passwort festgelegt.") : profile.errorString();
  return false;
}

QString PasswordStore::makeVerifier(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  // 16 bytes from the system generator give each stored password its own salt.
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return joinVerifier(iterations, salt, digest(password, salt, iterations));
}

bool PasswordStore::matches(const QString& verifier, const QString& entry) {
  const QStringList p = verifier.split(QLatin1Char('$'));
  // An empty or malformed verifier, such as an unset CWP, never matches.
  if (p.size() != 4) return false;
  const std::optional<Record> record = parse(p[0], p[1], p[2], p[3]);
  return record && equalInConstantTime(digest(entry, record->salt, record->iterations), record->digest);
}

bool checkPasswort(const QString&, const QString& password) {
  // CWP is read at every call, so a password reloaded by loadPasswort counts at the next login
  // check.
  return PasswordStore::matches(getGlobal(Symbol(QStringLiteral("CWP"))).toString(), password);
}

PasswordState loadPasswort() {
  const PasswordStore::Loaded loaded = PasswordStore(dataDirectory()).load();
  // Only a Ready load replaces CWP; Missing or Damaged leave the previous value in place.
  if (loaded.state == PasswordState::Ready) setGlobal(Symbol(QStringLiteral("CWP")), loaded.verifier);
  return loaded.state;
}

bool newPasswordAcceptable(const QString& entry, const QString& repeat) {
  // Blanks count toward the limit of 10 but not toward the minimum: "  ab  " is refused, "abcd" is
  // accepted.
  return entry == repeat && entry.size() <= kPasswordLength && entry.trimmed().size() > 3;
}

PasswordAttempts::Failure PasswordAttempts::fail() {
  ++m_failures;
  Failure f;
  f.box.caption = m_dialog == Dialog::Login ? QStringLiteral("Passwort-Eingabe") : QStringLiteral("Passwort ändern");
  f.box.buttons = MsgButtons::Ok;
  // Failures 1 and 2 warn with their number; from the third on, every call sets giveUp.
  if (m_failures < kLimit) {
    f.box.icon = MsgIcon::Exclamation;
    f.box.text = QStringLiteral("Das Passwort ist fehlerhaft.\r\n") + QString::number(m_failures) +
                 QStringLiteral(". Versuch...");
    return f;
  }
  f.giveUp = true;
  f.box.icon = MsgIcon::Stop;
  f.box.text = QStringLiteral("Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\n") +
               (m_dialog == Dialog::Login ? QStringLiteral("Das Programm wird beendet...")
                                          : QStringLiteral("Das Passwort bleibt unverändert."));
  return f;
}

void neuPasswort(const std::function<std::optional<QString>()>& dialog) {
  // A null dialog function counts as a cancel.
  const std::optional<QString> entered = dialog ? dialog() : std::nullopt;
  if (!entered) return;
  if (!utlMessageYesNo(QStringLiteral("Soll dieses Passwort in VU-ZIRE eingetragen werden?"),
                       QStringLiteral("Passwort-Änderung"), 1)) {
    utlMessageInfo(QStringLiteral("Passworteintrag erfolgte NICHT!"), QStringLiteral("Hinweis"));
    return;
  }
  QString error;
  bool stored = false;
  {
    const WaitCursor wait;  // the slow digest of the new password
    // The reload puts the new verifier into CWP; if that fails the change counts as not stored.
    // The cursor scope ends before any message appears.
    stored = PasswordStore(dataDirectory()).store(*entered, &error) && loadPasswort() == PasswordState::Ready;
  }
  if (!stored) {
    utlMessageInfo(QStringLiteral("Datei kann nicht angelegt werden: ") + error, QStringLiteral("Hinweis"));
    return;
  }
  utlMessageInfo(QStringLiteral("Neues Passwort wurde eingetragen!"), QStringLiteral("Hinweis"));
}

}  // namespace vz
