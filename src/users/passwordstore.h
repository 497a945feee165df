#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/myapp.h"
#include "core/schooldata.h"
#include "platform/base/uiservice.h"

namespace vz {

// The longest program password; longer entries are cut, shorter ones blank-padded.
inline constexpr int kPasswordLength = 10;

// The program password: one for all users of a data directory, at most 10 characters, compared
// case-sensitively with trailing blanks not counting (an entry is blank-padded, or cut, to 10
// characters before it is compared).
//
// It is kept only as a salted PBKDF2-HMAC-SHA256 digest in "Passwort.ini" of the data directory,
// written in one atomic replace; the running program holds that digest, never the password, in
// the global store under CWP. Nothing here logs or shows a password.
class PasswordStore {
 public:
  static constexpr const char* kFileName = kPasswordFileName;
  static constexpr int kDefaultIterations = 600000;
  // Stored counts outside this range are taken as damage (a tiny one would make guessing cheap, a
  // huge one would hang the login).
  static constexpr int kMinIterations = 1000;
  static constexpr int kMaxIterations = 50000000;

  explicit PasswordStore(QString dataDirectory);

  QString filePath() const;

  struct Loaded {
    PasswordState state = PasswordState::Missing;
    QString verifier;  // the stored digest with its method, count and salt, when Ready
  };
  Loaded load() const;

  // Stores the password under a fresh salt. With onlyIfNone a password that another workstation
  // stored meanwhile is kept and the call fails. False with a German reason in `error`.
  bool store(const QString& password, QString* error, bool onlyIfNone = false) const;

  // The verifier of a password under a fresh random salt.
  static QString makeVerifier(const QString& password, int iterations);
  // True when the entry matches the verifier; the digests are compared in constant time.
  static bool matches(const QString& verifier, const QString& entry);

  // The iteration count for passwords stored from now on (tests lower it).
  static int iterations();
  static void setIterations(int count);

 private:
  QString m_dataDirectory;
};

// The password check of the login: the password against the digest in CWP, read at every call.
// The user name is accepted and not used.
bool checkPasswort(const QString& user, const QString& password);

// Loads the data directory's stored password into CWP; the hook of the start.
PasswordState loadPasswort();

// The rule for a new password: both entries equal character for character, at most 10
// characters, and at least 4 once the blanks around it are taken off.
bool newPasswordAcceptable(const QString& entry, const QString& repeat);

// Three wrong entries end a password dialog (the login, and the check of the current password in
// the password change). Each failure gives the box to show.
class PasswordAttempts {
 public:
  enum class Dialog { Login, Change };
  static constexpr int kLimit = 3;

  struct Failure {
    bool giveUp = false;  // the third failure: the dialog ends as cancelled
    MessageRequest box;
  };

  explicit PasswordAttempts(Dialog dialog = Dialog::Login) : m_dialog(dialog) {}
  Failure fail();
  int failures() const { return m_failures; }

 private:
  Dialog m_dialog;
  int m_failures = 0;
};

// The password change after its dialog: `dialog` gives the new password (confirmed with the
// current one and entered twice), nullopt when cancelled. Asks whether to take it over, stores
// it and makes it the running program's password, with the notices of each outcome.
void neuPasswort(const std::function<std::optional<QString>()>& dialog);

}  // namespace vz
