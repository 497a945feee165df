/*
 * Checks German dictionary sorting and comparison while the default locale is C, so the order must
 * come from the sort itself.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/base/germansort.h"

using namespace vz;

// Dictionary order of German names, whatever the process locale says.
TEST(GermanSort, DictionaryOrder) {
  QLocale::setDefault(QLocale::c());
  QStringList names = {"Busreisen Maier", "Bäckerei Größmann", "Zoo",    "Ölmühle", "Oma",   "ober",
                       "Straße",          "Strasse",           "Strand", "Äpfel",   "Apfel", "Ärzte"};
  germanSort(names);
  EXPECT_EQ(names, (QStringList{"Apfel", "Äpfel", "Ärzte", "Bäckerei Größmann", "Busreisen Maier", "ober", "Ölmühle",
                                "Oma", "Strand", "Strasse", "Straße", "Zoo"}));
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Umlauts sort after their plain letter only as a tie-break, lower case comes before upper case,
  // and ß compares like ss, so Maß comes before Mast.
  const Case cases[] = {{"Müller", "Muller", 1}, {"muller", "Muller", -1}, {"abc", "abc", 0},    {"", "a", -1},
                        {"Maß", "Mast", -1},     {"BÜCH ", "BIO  ", 1},    {"CH   ", "BÜCH ", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(germanCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sign) << c.a << " " << c.b;
  // Restores the system locale so that later tests in the process see it.
  QLocale::setDefault(QLocale::system());
}
