/*
 * Tests UpdateManifest::verify and matches with key pairs made in each test. verify yields a
 * manifest only when the signature over the exact bytes comes from the trusted key; a line with a
 * path or a short hash fails even when well signed. matches then checks a file on disk by size and
 * hash against its named entry. Without ScopedUpdateKeyForTests, the built-in key applies and
 * refuses the test key.
 */
#include <gtest/gtest.h>

#include "updatetest.h"
#include "update/updatetrust.h"

namespace vz {
namespace {

TEST(UpdateTrustTest, OnlyTheTrustedKeysSignatureCounts) {
  // Two independent key pairs, of which only maker's is made trusted.
  const test::TestKey maker, stranger;
  const ScopedUpdateKeyForTests trust(maker.publicKey());
  const QByteArray manifest = test::manifestLine(QStringLiteral("a.bin"), "abc");
  ASSERT_TRUE(UpdateManifest::verify(manifest, maker.sign(manifest)));
  // The verified manifest can be asked for its entry names.
  EXPECT_TRUE(UpdateManifest::verify(manifest, maker.sign(manifest))->contains(QStringLiteral("a.bin")));

  EXPECT_FALSE(UpdateManifest::verify(manifest, stranger.sign(manifest)));
  QByteArray changed = manifest;
  // Changing a size after signing breaks the signature.
  changed.replace("a.bin;3", "a.bin;4");
  EXPECT_FALSE(UpdateManifest::verify(changed, maker.sign(manifest)));
  EXPECT_FALSE(UpdateManifest::verify(manifest, "not base64 !"));
  EXPECT_FALSE(UpdateManifest::verify(manifest, QByteArray()));
  // Well signed, but not well formed: a path or a short hash.
  for (const QByteArray& bad : {QByteArray("../a.bin;3;") + QByteArray(64, 'a') + '\n', QByteArray("a.bin;3;abcd\n")})
    EXPECT_FALSE(UpdateManifest::verify(bad, maker.sign(bad)));
}

TEST(UpdateTrustTest, BuiltInKeyIsUsedWithoutTheSeam) {
  const test::TestKey maker;
  const QByteArray manifest = test::manifestLine(QStringLiteral("a.bin"), "abc");
  // The built-in key has the 32-byte length of a libsodium signing public key.
  EXPECT_EQ(updatePublicKey().size(), 32);
  EXPECT_NE(updatePublicKey(), maker.publicKey());
  // With no scoped override in force, verify checks against the built-in key, so the test key's
  // signature is refused.
  EXPECT_FALSE(UpdateManifest::verify(manifest, maker.sign(manifest)));
}

TEST(UpdateTrustTest, FileMustMatchSizeAndHash) {
  const test::TestKey maker;
  const ScopedUpdateKeyForTests trust(maker.publicKey());
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/a.bin");
  const QByteArray manifest = test::manifestLine(QStringLiteral("a.bin"), "abc");
  const auto m = UpdateManifest::verify(manifest, maker.sign(manifest));
  ASSERT_TRUE(m);
  test::writeFile(path, "abc");
  EXPECT_TRUE(m->matches(QStringLiteral("a.bin"), path));
  test::writeFile(path, "abd");  // same size, other bytes
  EXPECT_FALSE(m->matches(QStringLiteral("a.bin"), path));
  // A name missing from the manifest does not match, even when the file's bytes are right.
  EXPECT_FALSE(m->matches(QStringLiteral("b.bin"), path));
}

}  // namespace
}  // namespace vz
