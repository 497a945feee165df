/*
 * Runs a console test program's GoogleTest tests under a QCoreApplication with C number
 * formatting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/base/clocale.h"
#include "platform/base/product.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vz::useCNumberFormat();
  vz::setProductSettings({QStringLiteral("VU-ZIRE"), QStringLiteral("vuzire")});
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
