#include <gtest/gtest.h>
#include <langinfo.h>

#include <QByteArray>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/base/clocale.h"

namespace vz {
namespace {

std::string formatted(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// A German desktop's locale, as Qt sets it at start: the program's numbers keep the point for
// the C library (and the libraries that write files with it), the character set stays UTF-8.
TEST(CLocale, NumbersKeepThePointUnderAGermanLocale) {
  const QByteArray all = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    // The test command's German run must have the locale (tools/setup.sh makes it).
    if (qgetenv("LANG").startsWith("de_DE")) ADD_FAILURE() << "LANG is German, but the locale de_DE.UTF-8 is missing";
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  }
  EXPECT_EQ(formatted(25.17), "25,17");
  {
    const CNumberScope scope;
    EXPECT_EQ(formatted(25.17), "25.17");
    EXPECT_DOUBLE_EQ(std::strtod("29.7109375", nullptr), 29.7109375);
  }
  EXPECT_EQ(formatted(25.17), "25,17");

  useCNumberFormat();
  EXPECT_EQ(formatted(25.17), "25.17");
  EXPECT_DOUBLE_EQ(std::atof("0.5"), 0.5);
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  std::setlocale(LC_ALL, all.constData());
}

// The test programs start as the program does: under any environment the numbers follow C.
TEST(CLocale, TheTestProgramsStartWithCNumbers) {
  EXPECT_EQ(formatted(0.5), "0.5");
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

}  // namespace
}  // namespace vz
