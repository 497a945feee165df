/*
 * Checks that a field spec turns a value into the text shown at the field's width and picture, and
 * that val reads such text back into a typed value. The table pairs each spec and value with the
 * expected text and the value read back from it. The later checks cover a changed value type,
 * rounding of typed text, logical spellings, the name symbol, the label and empty values.
 */
#include <gtest/gtest.h>

#include "platform/db/fieldspec.h"

using namespace vz;
using vz::db::FieldSpec;

TEST(FieldSpec, TransformAndValueAtTheFieldsWidth) {
  // Each case holds a spec, the value to show, the exact text expected and what val gives back for
  // that text, which may differ from the value put in.
  struct Case {
    FieldSpec spec;
    Value value;
    QString shown;
    Value back;
  } cases[] = {
      {FieldSpec({}, u'N', 10, 2), 1234.5, "   1234,50", 1234.5},
      {FieldSpec({}, u'N', 10, 2), -0.005, "     -0,01", -0.01},
      {FieldSpec({}, u'N', 10, 2), 12345678.0, "**********", 0.0},
      {FieldSpec({}, u'N', 3, 0), 7.0, "  7", 7.0},
      {FieldSpec({}, u'N', 10, 2, "9,999,999.99"), 1234567.891, "1.234.567,89", 1234567.89},
      {FieldSpec({}, u'N', 10, 2, "9,999,999.99"), 12.5, "       12,50", 12.5},
      {FieldSpec({}, u'C', 5, 0, "99:99"), 930.0, " 9:30", QString(" 9:30")},
      {FieldSpec({}, u'D', 10), Date::fromYmd(2014, 3, 15), "15.03.2014", Date::fromYmd(2014, 3, 15)},
      {FieldSpec({}, u'D', 10), Date(), "  .  .    ", Date()},
      {FieldSpec({}, u'C', 10), QString("Tafel"), "Tafel", QString("Tafel")},
      {FieldSpec({}, u'L', 1), true, "T", true},
      {FieldSpec({}, u'L', 1), Value(), "F", false},
  };
  // For 12345678.0 at width 10 with 2 decimals, "12345678,00" needs 11 characters, so transform
  // fills the width with stars and val reads the stars back as 0.0. For -0.005, the text rounds to
  // -0,01 and val returns -0.01.
  for (const Case& c : cases) {
    EXPECT_EQ(c.spec.transform(c.value), c.shown) << c.shown.toStdString();
    EXPECT_EQ(c.spec.val(c.shown), c.back) << c.shown.toStdString();
  }
  // A form may give a text column of dates the type 'D'.
  FieldSpec date(db::FieldDef("DATUM", u'C', 10));
  EXPECT_EQ(date.val(u"15.03.2014"), Value(QString("15.03.2014")));
  // The lower-case 'd' makes val parse the text as a date, although the field is defined as 'C'.
  date.setValType(u'd');
  EXPECT_EQ(date.val(u"15.03.2014"), Value(Date::fromYmd(2014, 3, 15)));
  // Typed text is read back at the field's decimals; logic text in the usual spellings.
  EXPECT_EQ(FieldSpec({}, u'N', 10, 2).val(u"2,125"), Value(2.13));
  for (const char16_t* yes : {u".T.", u"j", u" Y"}) EXPECT_EQ(FieldSpec({}, u'L', 1).val(yes), Value(true));
  for (const char16_t* no : {u".F.", u"N", u""}) EXPECT_EQ(FieldSpec({}, u'L', 1).val(no), Value(false));
  // A bare name labels the field with itself.
  const FieldSpec named(QStringLiteral("Betrag"), u'N', 10, 2);
  // The symbol is the name in upper case, while the caption keeps the spelling as given.
  EXPECT_EQ(named.nameSym(), Symbol(QStringLiteral("BETRAG")));
  EXPECT_EQ(named.hyperLabel().caption, QStringLiteral("Betrag"));
  // A numeric spec is empty at 0.0, and a default-built spec has a nil empty value.
  EXPECT_EQ(FieldSpec({}, u'N', 5, 1).emptyValue(), Value(0.0));
  EXPECT_TRUE(FieldSpec().emptyValue().isNil());
}
