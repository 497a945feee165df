/*
 * Tests Expression and Predicate against a MapContext record. A parameterized table pairs
 * expressions with their expected values. Other tests cover the exact setting, parse errors, and
 * evaluation errors with their codes. They also cover the nesting bound, the text length limit,
 * and registered program functions. Predicates are checked for bound values, composition with &&
 * and ||, and display text.
 */
#include <gtest/gtest.h>

#include "platform/base/date.h"
#include "platform/base/error.h"
#include "platform/db/dbsettings.h"
#include "platform/db/expression.h"
#include "platform/db/predicate.h"

using namespace vz;
using namespace vz::db;

namespace {

// One inventory item and one booking, with the fields the filters of the windows read.
MapContext record() {
  // Character fields are padded as stored; RAUS holds an empty date text and B_DATUM an impossible
  // date. SDATUM is a real Date, and 7 is what recno() returns.
  MapContext c;
  c.set(QStringLiteral("FACH"), QStringLiteral("BIO  "));
  c.set(QStringLiteral("PREIS_EU"), 12.5);
  c.set(QStringLiteral("RAUS"), QStringLiteral("  .  .    "));
  c.set(QStringLiteral("WANN"), QStringLiteral("01.02.2010"));
  c.set(QStringLiteral("ORT"), QStringLiteral("Raum 101            "));
  c.set(QStringLiteral("KONTO"), QStringLiteral("0815           Lehrmittel "));
  c.set(QStringLiteral("EMPF"), QStringLiteral("Müller straße   "));
  c.set(QStringLiteral("B_DATUM"), QStringLiteral("31.02.2010"));
  c.set(QStringLiteral("R_BETR"), -3.0);
  c.set(QStringLiteral("AKTIV"), true);
  c.set(QStringLiteral("SDATUM"), Date::fromYmd(2014, 3, 5));
  c.setRecNo(7);
  return c;
}

struct Case {
  const char* source;
  Value expected;
};

// Test names show the expression, reduced to letters and digits.
void PrintTo(const Case& c, std::ostream* os) {
  // Characters that are not ASCII letters or digits become '_' and names are cut to 48, so the
  // printed parameter names stay plain ASCII.
  QString name = QString::fromUtf8(c.source);
  for (QChar& ch : name)
    if (!ch.isLetterOrNumber() || ch.unicode() > 0x7F) ch = QLatin1Char('_');
  *os << name.left(48).toStdString();
}

class ExpressionCases : public ::testing::TestWithParam<Case> {};

TEST_P(ExpressionCases, EvaluatesLikeXBase) {
  const Case& c = GetParam();
  const Expression e = Expression::parse(QString::fromUtf8(c.source));
  ASSERT_TRUE(e.isValid()) << e.error().toStdString();
  ErrorInfo error;
  // The error record is printed with the value when a case fails.
  const Value v = e.evaluate(record(), &error);
  EXPECT_EQ(v, c.expected) << c.source << " gave " << v.display().toStdString() << " "
                           << error.description.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Expression, ExpressionCases,
    ::testing::Values(
        // The filter texts the windows and printouts build.
        Case{"fach=fach", true},
        Case{"fach=fach.and. (Preis_Eu=12.50.or. preis_Eu>12.50)", true},
        Case{"fach=fach.and. (Preis_Eu=12.51.or. preis_Eu>12.51)", false},
        Case{"Fach=='BIO  '", true},
        Case{"Fach=='BIO'", false},  // exact: the whole stored field
        Case{"fach='BIO'", true},    // prefix over the right side's length
        Case{"Ort=='Raum 101            '", true},
        Case{"raus<>'  .  .    ' .and. .not. empty(raus)", false},
        Case{"ctod(wann)>=ctod('01.01.2010') .and. ctod(wann)<=ctod('31.12.2010')", true},
        Case{"(ctod(wann)>=ctod('01.03.2010') .and. ctod(wann)<=ctod('31.12.2010'))", false},
        Case{"substr(konto,1,15)", "0815           "},
        Case{"SUBSTR(KONTO,5,16)", "           Lehrm"},
        Case{"R_Betr<0", true},
        Case{".t.=.t.", true},
        // = versus ==, and the other string comparisons.
        Case{"'ABC'='AB'", true},
        Case{"'AB'='ABC'", false},
        Case{"'ABC'=''", true},
        Case{"'ABC'==''", false},
        Case{"'ABC'=='ABC'", true},
        Case{"'ABC'<>'AB'", false},
        Case{"'ABC'#'ABD'", true},
        Case{"'ABC'!='AB'", false},
        Case{"'ABC'>='AB'", true},
        Case{"'ABC'>'AB'", false},
        Case{"'AB'<'AC'", true},
        Case{"'b'$'abc'", true},
        Case{"''$'abc'", false},
        // Numbers, dates, logicals.
        Case{"Preis_Eu*2+1", 26.0},
        Case{"10/4", 2.5},
        Case{"7%3", 1.0},
        Case{"-Preis_Eu", -12.5},
        Case{"2+3*4", 14.0},
        Case{"(2+3)*4", 20.0},
        Case{".T. .AND. .F. .OR. .T.", true},
        Case{".NOT. .T. .OR. .T.", true},
        Case{"!(1=2)", true},
        Case{"aktiv .and. .not. .f.", true},
        Case{"{^2014-03-05}+1=ctod('06.03.2014')", true},
        Case{"ctod('06.03.2014')-2014.03.05", 1.0},
        Case{"sdatum={05.03.2014}", true},
        Case{"empty({})", true},
        Case{"ctod('')", Date()},
        Case{"CTOD(B_DATUM)", Date()},  // 31.02. is no date
        Case{"ctod('1.2.2010')", Date::fromYmd(2010, 2, 1)},
        Case{"dtos(ctod('05.03.2014'))", "20140305"},
        Case{"dtoc(sdatum)", "05.03.2014"},
        Case{"stod('20140305')", Date::fromYmd(2014, 3, 5)},
        Case{"year(sdatum)*10000+month(sdatum)*100+day(sdatum)", 20140305.0},
        // Functions.
        Case{"UPPER(EMPF)", "MÜLLER STRAßE   "},
        Case{"upper('Ñandú éclair')", "ÑANDú éCLAIR"},  // a-z and ä ö ü only, as index keys have it
        Case{"lower('ÄÖÜ')", "äöü"},
        Case{"trim(fach)+'|'", "BIO|"},
        Case{"rtrim(fach)", "BIO"},
        Case{"ltrim('  a ')", "a "},
        Case{"alltrim('  a ')", "a"},
        Case{"left('abc',2)+right('abc',2)", "abbc"},
        Case{"substr('abcdef',3)", "cdef"},
        Case{"substr('abcdef',-2)", "ef"},
        Case{"substr('abc',5,2)", ""},
        Case{"str(12.5,10,2)", "     12.50"},
        Case{"str(12)", "        12"},
        Case{"str(2.675,5,2)", " 2.68"},
        Case{"str(-0.001,5,2)", " 0.00"},
        Case{"str(123456,3)", "***"},
        Case{"strzero(-12,5)", "-0012"},
        Case{"strzero(42,6)", "000042"},
        Case{"val(' 12.50abc')", 12.5},
        Case{"val('-3')", -3.0},
        Case{"val('x')", 0.0},
        Case{"iif(preis_eu>10,'teuer','billig')", "teuer"},
        Case{"recno()", 7.0},
        Case{"deleted()", false},
        Case{"padl('7',3,'0')", "007"},
        Case{"padr('ab',4)+'|'", "ab  |"},
        Case{"padl(12.5,6)", "  12.5"},
        Case{"at('b','abc')", 2.0},
        Case{"at('','abc')", 0.0},
        Case{"len('abc ')", 4.0},
        Case{"round(2.675,2)", 2.68},
        Case{"round(-2.5,0)", -3.0},
        Case{"int(-2.7)", -2.0},
        Case{"abs(-3)", 3.0},
        Case{"'a  '-'b'", "ab  "}));
// clang-format on

TEST(Expression, ExactSettingMakesEqualsCompareWholeStrings) {
  // setExact is process-wide and is switched back off at the end of the test.
  setExact(true);
  const MapContext c = record();
  EXPECT_FALSE(Expression::parse(QStringLiteral("fach='BI'")).isTrue(c));
  EXPECT_TRUE(Expression::parse(QStringLiteral("fach='BIO'")).isTrue(c));  // trailing blanks do not count
  // 'ABC'>='AB' stays true, but under exact 'ABC'='AB' is false, so the conjunction fails.
  EXPECT_FALSE(Expression::parse(QStringLiteral("'ABC'>='AB' .and. 'ABC'='AB'")).isTrue(c));
  setExact(false);
}

TEST(Expression, ParseErrorsNameTheProblem) {
  // Each source is rejected at parse time, including the empty one and an impossible date literal.
  for (const char* source : {"Fach==", "'abc", "fach = = 1", "(1+2", "nofunc(1)", "substr('a')", "1 2", ".and.",
                             "{31.02.2014}", "a .xor. b", ""}) {
    const Expression e = Expression::parse(QString::fromUtf8(source));
    EXPECT_FALSE(e.isValid()) << source;
    EXPECT_FALSE(e.error().isEmpty()) << source;
    ErrorInfo err;
    // Evaluating an invalid expression gives nil and the kSyntax code.
    EXPECT_TRUE(e.evaluate(record(), &err).isNil());
    EXPECT_EQ(err.genCode, dbcode::kSyntax) << source;
  }
}

TEST(Expression, EvaluationErrorsGiveNilAndAnErrorRecord) {
  // These parse but fail at evaluation with the listed code.
  struct {
    const char* source;
    int genCode;
  } cases[] = {{"1/0", dbcode::kZeroDivide},      {"'a'+1", gencode::kDataType},
               {"fach=1", gencode::kDataType},    {"nofield='x'", gencode::kNoField},
               {"upper(12)", gencode::kDataType}, {"iif(1,2,3)", gencode::kDataType},
               {".not. fach", gencode::kDataType}};
  for (const auto& c : cases) {
    const Expression e = Expression::parse(QString::fromLatin1(c.source));
    ASSERT_TRUE(e.isValid()) << c.source;
    ErrorInfo err;
    EXPECT_TRUE(e.evaluate(record(), &err).isNil()) << c.source;
    EXPECT_EQ(err.genCode, c.genCode) << c.source;
    // An evaluation error counts as false for both isTrue and check.
    EXPECT_FALSE(e.isTrue(record()));
    EXPECT_FALSE(e.check(record()));
  }
}

// Source from outside (a report definition, a damaged index) nested thousands deep is refused
// when it is parsed, with a short message: neither the parser nor a walk over the tree recurses
// without bound. Nesting up to the bound parses and evaluates.
TEST(Expression, NestingBeyondTheBoundIsRefused) {
  // Builds depth copies of the opener, then the inner text, then depth copies of the closer.
  auto nested = [](int depth, const QString& open, const QString& inner, const QString& close) {
    return open.repeated(depth) + inner + close.repeated(depth);
  };
  // A flat chain of 200001 terms is refused too, so a long left-to-right binary chain counts
  // toward the depth.
  const QString chain = QStringLiteral("1") + QStringLiteral("+1").repeated(200000);
  const QString tooDeep[] = {
      nested(20000, QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")")),
      nested(20000, QStringLiteral("!"), QStringLiteral(".T."), QString()),
      nested(20000, QStringLiteral(".NOT. "), QStringLiteral(".T."), QString()),
      nested(20000, QStringLiteral("-"), QStringLiteral("1"), QString()),
      nested(20000, QStringLiteral("UPPER("), QStringLiteral("'a'"), QStringLiteral(")")),
      chain,
      QStringLiteral("'a'") + QStringLiteral("+'a'").repeated(kMaxExpressionDepth),
      QStringLiteral("1") + QStringLiteral("=1").repeated(5000),
      QStringLiteral(".T.") + QStringLiteral(" .AND. .T.").repeated(5000),
  };
  for (const QString& source : tooDeep) {
    const Expression e = Expression::parse(source);
    EXPECT_FALSE(e.isValid()) << source.left(40).toStdString();
    // The message stays short even for sources hundreds of thousands of characters long.
    EXPECT_TRUE(e.error().contains(QStringLiteral("zu tief geschachtelt"))) << e.error().left(200).toStdString();
    EXPECT_LT(e.error().size(), 250);
  }
  struct {
    QString source;
    Value expected;
  } deepest[] = {
      {nested(kMaxExpressionDepth - 1, QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")")), Value(1.0)},
      {nested(kMaxExpressionDepth - 1, QStringLiteral("-"), QStringLiteral("1"), QString()), Value(-1.0)},
      {QStringLiteral("1") + QStringLiteral("+1").repeated(kMaxExpressionDepth - 1),
       Value(double(kMaxExpressionDepth))},
  };
  // kMaxExpressionDepth ones added together give kMaxExpressionDepth.
  for (const auto& c : deepest) {
    const Expression e = Expression::parse(c.source);
    ASSERT_TRUE(e.isValid()) << e.error().left(200).toStdString();
    EXPECT_EQ(e.evaluate(record()), c.expected);
  }
}

// A valid expression cannot make a text beyond the limit: it fails with its own code before the
// memory is taken, and texts up to the limit still come out whole.
TEST(Expression, TextsStopAtTheLimit) {
  // 1e308 as xBase source writes it (it knows no exponents).
  const QString huge = QStringLiteral("1") + QString(308, QLatin1Char('0'));
  // Each result exceeds 65535 characters: two padded 40000-character texts make 80000, whether
  // joined with + or -.
  for (const char* source : {"PADL('x', 1000000000)", "PADR('x', HUGE)", "STR(1, 70000)", "STRZERO(1, HUGE)",
                             "PADL('x', 40000) + PADL('y', 40000)", "PADL('x', 40000) - PADL('y', 40000)"}) {
    // HUGE becomes a 1 followed by 308 zeros.
    const Expression e = Expression::parse(QString::fromLatin1(source).replace(QStringLiteral("HUGE"), huge));
    ASSERT_TRUE(e.isValid()) << source;
    ErrorInfo err;
    EXPECT_TRUE(e.evaluate(record(), &err).isNil()) << source;
    EXPECT_EQ(err.genCode, dbcode::kTextTooLong) << source;
    EXPECT_TRUE(err.description.contains(QStringLiteral("mehr als 65535 Zeichen"))) << source;
  }
  // A text of exactly 65535 characters comes out whole.
  EXPECT_EQ(Expression::parse(QStringLiteral("PADL('x', 65535)")).evaluate(record()).toString().size(), kMaxTextLength);
  // A negative width gives an empty text.
  EXPECT_EQ(Expression::parse(QStringLiteral("PADR('x', -%1)").arg(huge)).evaluate(record()), Value(QString()));
  // Out-of-range numbers where a whole number is meant are bounded, not cast.
  EXPECT_EQ(Expression::parse(QStringLiteral("SUBSTR('abc', %1)").arg(huge)).evaluate(record()), Value(QString()));
  EXPECT_EQ(Expression::parse(QStringLiteral("SUBSTR('abc', -%1)").arg(huge)).evaluate(record()),
            Value(QStringLiteral("abc")));
  // A huge decimal count leaves the value unchanged.
  EXPECT_NEAR(Expression::parse(QStringLiteral("ROUND(1.5, %1)").arg(huge)).evaluate(record()).toNumber(), 1.5, 1e-9);
  EXPECT_FALSE(Expression::parse(QStringLiteral("SDATUM + %1").arg(huge)).evaluate(record()).isNil());
}

TEST(Expression, ProgramFunctionsAreCalledByName) {
  // The last two arguments allow one argument at least and one at most, so calling with none fails
  // to parse.
  registerFunction(
      QStringLiteral("TwiceIt"), [](std::span<const Value> args) { return Value(args[0].toNumber() * 2); }, 1, 1);
  // A VzError thrown by a program function becomes nil, and its description reaches the error
  // record.
  registerFunction(QStringLiteral("FAILS"), [](std::span<const Value>) -> Value {
    ErrorInfo e;
    e.genCode = gencode::kArgument;
    e.description = QStringLiteral("kaputt");
    throw VzError(e);
  });
  // Names are matched case-insensitively: registered as TwiceIt, called as twiceit, removed as
  // TWICEIT.
  EXPECT_EQ(Expression::parse(QStringLiteral("twiceit(preis_eu)")).evaluate(record()), Value(25.0));
  EXPECT_FALSE(Expression::parse(QStringLiteral("twiceit()")).isValid());
  ErrorInfo err;
  EXPECT_TRUE(Expression::parse(QStringLiteral("fails()")).evaluate(record(), &err).isNil());
  EXPECT_EQ(err.description, QStringLiteral("kaputt"));
  // A parsed expression keeps its function when the name goes away.
  const Expression kept = Expression::parse(QStringLiteral("twiceit(2)"));
  unregisterFunction(QStringLiteral("TWICEIT"));
  unregisterFunction(QStringLiteral("FAILS"));
  EXPECT_EQ(kept.evaluate(record()), Value(4.0));
  EXPECT_FALSE(Expression::parse(QStringLiteral("twiceit(2)")).isValid());
}

TEST(Expression, FieldPositionsFollowTheContextLayout) {
  const Expression e = Expression::parse(QStringLiteral("B"));
  MapContext one;
  one.set(QStringLiteral("A"), 1);
  one.set(QStringLiteral("B"), 2);
  MapContext other;
  other.set(QStringLiteral("B"), 3);
  // The same expression finds B at a different place in each context, also when it goes back to
  // the first one.
  EXPECT_EQ(e.evaluate(one), Value(2));
  EXPECT_EQ(e.evaluate(other), Value(3));
  EXPECT_EQ(e.evaluate(one), Value(2));
}

// Typed text is bound, never spliced: an apostrophe neither breaks the filter nor changes what
// it selects, and the display text is what the windows show.
TEST(Predicate, BoundValuesWithApostrophes) {
  MapContext oneil;
  oneil.set(QStringLiteral("EMPF"), QStringLiteral("O'Neil          "));
  MapContext other;
  other.set(QStringLiteral("EMPF"), QStringLiteral("Zander          "));

  // The value is shown inside quotes without escaping, yet the test still matches only O'Neil.
  const Predicate p = Predicate::equals(QStringLiteral("Empf"), QStringLiteral("O'Neil          "));
  ASSERT_TRUE(p.isValid());
  EXPECT_EQ(p.text(), QStringLiteral("Empf=='O'Neil          '"));
  EXPECT_TRUE(p.test(oneil));
  EXPECT_FALSE(p.test(other));

  // A value shaped like an injection is just a value.
  const Predicate hostile = Predicate::equals(QStringLiteral("Empf"), QStringLiteral("x' .or. .t. .or. 'x"));
  EXPECT_FALSE(hostile.test(oneil));
  EXPECT_FALSE(hostile.test(other));

  const Predicate prefix = Predicate::matches(QStringLiteral("EMPF"), QStringLiteral("O'N"));
  // matches gives the = prefix form.
  EXPECT_EQ(prefix.text(), QStringLiteral("EMPF='O'N'"));
  EXPECT_TRUE(prefix.test(oneil));

  // Contains puts the quoted value before $ and the expression after it.
  const Predicate contains =
      Predicate::compare(QStringLiteral("upper(empf)"), CompareOp::Contains, QStringLiteral("'NEIL"));
  EXPECT_EQ(contains.text(), QStringLiteral("''NEIL'$upper(empf)"));
  EXPECT_TRUE(contains.test(oneil));
}

TEST(Predicate, CompositionAndTexts) {
  const MapContext c = record();
  const Predicate from =
      Predicate::compare(QStringLiteral("ctod(wann)"), CompareOp::GreaterEqual, Date::fromYmd(2010, 1, 1));
  const Predicate to =
      Predicate::compare(QStringLiteral("ctod(wann)"), CompareOp::LessEqual, Date::fromYmd(2010, 12, 31));
  const Predicate range = from && to;
  EXPECT_EQ(range.text(), QStringLiteral("ctod(wann)>=ctod('01.01.2010') .and. ctod(wann)<=ctod('31.12.2010')"));
  EXPECT_TRUE(range.test(c));

  const Predicate fach = Predicate::equals(QStringLiteral("Fach"), QStringLiteral("BIO  "));
  const Predicate either = fach || Predicate::equals(QStringLiteral("Fach"), QStringLiteral("CHE  "));
  // A compound operand is wrapped in parentheses when it is joined with the other operator.
  EXPECT_EQ((either && range).text(),
            QStringLiteral("(Fach=='BIO  ' .or. Fach=='CHE  ') .and. (ctod(wann)>=ctod('01.01.2010') .and. "
                           "ctod(wann)<=ctod('31.12.2010'))"));
  EXPECT_TRUE((either && range).test(c));
  EXPECT_FALSE((!fach).test(c));

  const Predicate price = Predicate::compare(QStringLiteral("Preis_Eu"), CompareOp::GreaterEqual, 12.5);
  EXPECT_EQ(price.text(), QStringLiteral("Preis_Eu>=12.5"));
  // withText sets only the text that is shown.
  EXPECT_EQ(price.withText(QStringLiteral("(Preis_Eu=12.50.or. preis_Eu>12.50)")).text(),
            QStringLiteral("(Preis_Eu=12.50.or. preis_Eu>12.50)"));

  // The empty predicate passes everything and vanishes in a conjunction.
  EXPECT_TRUE(Predicate().test(c));
  EXPECT_TRUE(Predicate().text().isEmpty());
  // An empty predicate passes everything and drops out of a conjunction.
  EXPECT_EQ((Predicate() && fach).text(), fach.text());

  const Predicate fixed = Predicate::expression(QStringLiteral("raus<>'  .  .    ' .and. .not. empty(raus)"));
  EXPECT_TRUE(fixed.isValid());
  EXPECT_FALSE(fixed.test(c));
  // A fixed text that does not parse, or a compare on a broken expression, gives an invalid
  // predicate.
  EXPECT_FALSE(Predicate::expression(QStringLiteral("raus<>")).isValid());
  EXPECT_FALSE(Predicate::compare(QStringLiteral("no such("), CompareOp::Equal, 1).isValid());
}

}  // namespace
