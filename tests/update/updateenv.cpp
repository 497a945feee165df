/*
 * Defines UpdateEnv's suite-wide server and key, created in SetUpTestSuite.
 */
#include "updatetest.h"

namespace vz::test {
HttpsServer* UpdateEnv::server = nullptr;
TestKey* UpdateEnv::key = nullptr;
}  // namespace vz::test
