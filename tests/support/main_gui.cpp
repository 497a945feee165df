/*
 * Runs GUI tests under a QApplication inside the tests' own folders.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "support/ownfolders.h"
#include "platform/base/clocale.h"
#include "platform/base/product.h"

int main(int argc, char** argv) {
  const vz::test::OwnFolders folders;
  // Uses offscreen unless the caller chose a platform, so no display is needed.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  vz::useCNumberFormat();
  vz::setProductSettings({QStringLiteral("VU-ZIRE"), QStringLiteral("vuzire")});
  ::testing::InitGoogleTest(&argc, argv);
  vz::test::failOnOutsideWrites(folders);
  return RUN_ALL_TESTS();
}
