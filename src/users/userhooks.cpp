#include "users/userhooks.h"

#include "core/globalstore.h"
#include "users/passwordstore.h"
#include "users/setup.h"
#include "users/workstation.h"

namespace vz {

void addUserHooks(StartHooks& hooks, std::function<void(const QString& user)> writeLogOn) {
  hooks.loadPassword = loadPasswort;
  hooks.storeFirstPassword = [](const QString& password, QString* error) {
    return PasswordStore(dataDirectory()).store(password, error, true);
  };
  hooks.checkPassword = checkPasswort;
  hooks.zutritt = [writeLogOn = std::move(writeLogOn)](const QString& user) {
    // The way out of a name in use: the Setup, where the workstation gets another one.
    return zutritt(user, writeLogOn, [] {
      Setup setup(nullptr);
      setup.exec();
    });
  };
  hooks.anmeldung = anmeldung;
  hooks.getUserAnzahl = getUserAnzahl;
  hooks.lastEndUnclean = uncleanEndMet;
}

}  // namespace vz
