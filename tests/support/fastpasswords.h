#pragma once

#include "users/passwordstore.h"

namespace vz::test {

// While it lives, the password hash takes its fewest rounds: the same method, quick enough for a
// test's starts and log-ons.
class FastPasswords {
 public:
  FastPasswords() : m_iterations(PasswordStore::iterations()) {
    PasswordStore::setIterations(PasswordStore::kMinIterations);
  }
  ~FastPasswords() { PasswordStore::setIterations(m_iterations); }
  FastPasswords(const FastPasswords&) = delete;
  FastPasswords& operator=(const FastPasswords&) = delete;

 private:
  int m_iterations;
};

}  // namespace vz::test
