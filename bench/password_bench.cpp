#include <benchmark/benchmark.h>

#include "users/passwordstore.h"

// One password check at the iteration count new passwords are stored with: the wait after "Ok"
// in the login dialog.
static void PasswordCheck(benchmark::State& state) {
  const QString verifier =
      vz::PasswordStore::makeVerifier(QStringLiteral("Schulamt1"), vz::PasswordStore::iterations());
  for (auto _ : state) benchmark::DoNotOptimize(vz::PasswordStore::matches(verifier, QStringLiteral("Schulamt1")));
}
BENCHMARK(PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
