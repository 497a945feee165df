/*
 * Tests UtlArray, a list of Values walked like a table with a 1-based cursor. The cursor methods
 * report bof and eof, and the positional operations shift the cursor to keep it on the same
 * element where they can. The storage is a shared vector, so several objects, or the caller, can
 * see one list. UtlStringList builds on it to turn CRLF text into lines and back, stripping line
 * ends from values it stores. numbers() flattens the contents so a case can compare them with a
 * plain vector.
 */
#include <gtest/gtest.h>

#include "util/utlarray.h"
#include "util/utlerror.h"
#include "util/utlstringlist.h"

using namespace vz;

namespace {

// Reads the storage directly, so the result does not depend on where the cursor stands.
std::vector<double> numbers(const UtlArray& a) {
  std::vector<double> out;
  for (const Value& v : *a.contents()) out.push_back(v.toNumber());
  return out;
}

}  // namespace

TEST(UtlArray, WalkLikeATable) {
  UtlArray a{10, 20, 30};
  EXPECT_EQ(a.pos(), 1u);
  EXPECT_EQ(a.current().toNumber(), 10);
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.elementCount(), 3u);
  // A skip past the last element fails and sets eof, but the cursor stays on the last element
  // (current is 30).
  EXPECT_TRUE(a.skip());
  EXPECT_TRUE(a.skip());
  EXPECT_FALSE(a.skip());
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.current().toNumber(), 30);

  // A step before the first element stops there instead of wrapping to a far position.
  EXPECT_TRUE(a.goTop());
  EXPECT_FALSE(a.skipPrevious());
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.pos(), 1u);
  EXPECT_TRUE(a.goBottom());
  // From position 3, a step of -70000 stops at 1 with bof set.
  EXPECT_FALSE(a.skip(-70000));
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.pos(), 1u);
  EXPECT_TRUE(a.skip(2));
  EXPECT_FALSE(a.bof());
  EXPECT_EQ(a.pos(), 3u);
}

// Each case starts from {1, 2, 3} with the cursor on `cursor`, runs one operation and checks the
// contents, the cursor and the operation's result.
TEST(UtlArray, OperationsAtPositions) {
  struct Case {
    const char* what;
    quint32 cursor;
    std::function<Value(UtlArray&)> op;
    std::vector<double> contents;
    quint32 pos;
    Value result;
  };
  // Worked example for "ins keeps the cursor's number": the cursor is on 3 (value 3), inserting 5
  // at 2 gives {1,5,2,3}, and the cursor stays at 3, now on the value 2. For "del lowers the
  // cursor", removing 1 gives {2,3} and the cursor moves from 3 to 2 to stay on the value 3.
  const Case cases[] = {
      {"goTo 0 keeps the cursor", 2, [](UtlArray& a) { return Value(a.goTo(0)); }, {1, 2, 3}, 2, true},
      {"goTo beyond the size", 2, [](UtlArray& a) { return Value(a.goTo(4)); }, {1, 2, 3}, 2, false},
      {"put beyond the size", 2, [](UtlArray& a) { return a.put(4, 9); }, {1, 2, 3}, 2, Value()},
      {"put at 3", 1, [](UtlArray& a) { return a.put(3, 9); }, {1, 2, 9}, 3, 9},
      {"storeAt value first", 1, [](UtlArray& a) { return a.storeAt(9, 2); }, {1, 9, 3}, 2, 9},
      {"replace gives the old element", 1, [](UtlArray& a) { return a.replace(8, 2); }, {1, 8, 3}, 2, 2},
      {"get moves the cursor", 1, [](UtlArray& a) { return a.get(3); }, {1, 2, 3}, 3, 3},
      {"ins keeps the cursor's number",
       3,
       [](UtlArray& a) {
         a.ins(5, 2u);
         return Value();
       },
       {1, 5, 2, 3},
       3,
       Value()},
      {"ins beyond the end appends",
       1,
       [](UtlArray& a) {
         a.ins(5, 9u);
         return Value();
       },
       {1, 2, 3, 5},
       1,
       Value()},
      {"ins at the cursor",
       2,
       [](UtlArray& a) {
         a.ins(5);
         return Value();
       },
       {1, 5, 2, 3},
       2,
       Value()},
      {"del lowers the cursor", 3, [](UtlArray& a) { return a.del(1); }, {2, 3}, 2, 1},
      {"del beyond the size", 3, [](UtlArray& a) { return a.del(5); }, {1, 2, 3}, 3, Value()},
      {"del 0 removes the current", 2, [](UtlArray& a) { return a.deleteAt(0); }, {1, 3}, 2, 2},
      {"add keeps the cursor",
       2,
       [](UtlArray& a) {
         a.add(4);
         return Value();
       },
       {1, 2, 3, 4},
       2,
       Value()},
      {"sort from 2",
       2,
       [](UtlArray& a) {
         // The contents become {3,2,1} with the cursor on 2; sorting from position 2 orders only
         // the tail, giving {3,1,2}.
         a.put(1, 3);
         a.put(3, 1);
         a.goTo(2);
         a.sort(2);
         return Value();
       },
       {3, 1, 2},
       2,
       Value()},
  };
  // Every case starts from a fresh {1,2,3}, so no case sees another's changes.
  for (const Case& c : cases) {
    UtlArray a{1, 2, 3};
    a.goTo(c.cursor);
    const Value result = c.op(a);
    EXPECT_EQ(numbers(a), c.contents) << c.what;
    EXPECT_EQ(a.pos(), c.pos) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(a.size(), c.contents.size()) << c.what;
  }
}

TEST(UtlArray, EmptyingAndGrowing) {
  // An empty array is both bof and eof at position 0, and setCurrent there gives nil.
  UtlArray a;
  EXPECT_TRUE(a.noElements());
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.pos(), 0u);
  EXPECT_TRUE(a.current().isNil());
  EXPECT_TRUE(a.setCurrent(5).isNil());
  // The first add moves the cursor from 0 to 1; later adds leave it where it is.
  a.add(7);
  EXPECT_EQ(a.pos(), 1u);
  a.add(8);
  EXPECT_EQ(a.pos(), 1u);
  EXPECT_FALSE(a.eof());

  UtlArray one{42};
  // Deleting the only element gives its value and sets the cursor back to 0 with eof.
  EXPECT_EQ(one.del(0).toNumber(), 42);
  EXPECT_TRUE(one.eof());
  EXPECT_EQ(one.pos(), 0u);
  EXPECT_TRUE(one.noElements());

  // An insertion into an empty array puts the element first.
  UtlArray e;
  e.ins(3);
  EXPECT_EQ(numbers(e), std::vector<double>{3});
  EXPECT_EQ(e.pos(), 1u);

  // The object changes the vector it was given, and zap leaves a shared vector's elements alone.
  auto shared = std::make_shared<UtlArray::Values>(UtlArray::Values{1, 2});
  UtlArray owner(shared);
  owner.add(3);
  EXPECT_EQ(shared->size(), 3u) << "the array handed in is the one the object changes";
  owner.zap();
  EXPECT_EQ(shared->size(), 3u) << "zap leaves a shared array its elements";

  UtlArray other;
  other.setContents(owner);
  other.add(9);
  EXPECT_EQ(owner.contents(), other.contents()) << "two objects share one array";
  EXPECT_EQ(owner.contents()->back().toNumber(), 9);
  // fillUsing hands back the previous storage and puts the cursor on the first new element.
  const auto previous = other.fillUsing(std::make_shared<UtlArray::Values>(UtlArray::Values{5}));
  EXPECT_EQ(previous, owner.contents());
  EXPECT_EQ(other.elementCount(), 1u);
  EXPECT_EQ(other.pos(), 1u);

  // A full array of kMaxElements refuses to grow with a UtlError, and so does a vector that is
  // already larger.
  auto big = std::make_shared<UtlArray::Values>(UtlArray::kMaxElements);
  UtlArray full(big);
  EXPECT_THROW(full.add(1), UtlError);
  EXPECT_THROW(UtlArray(std::make_shared<UtlArray::Values>(UtlArray::kMaxElements + 1)), UtlError);
}

TEST(UtlArray, Searches) {
  UtlArray a{"xyz", "abc", 5, "ab"};
  // seek treats a string element that begins with the value as a match, so "ab" finds "abc" at 2.
  // scanExact needs the whole string, giving 4, and seek("") matches the first string.
  EXPECT_EQ(a.seek(Value("ab")), 2u) << "a string element that begins with the value matches";
  EXPECT_EQ(a.scanExact(Value("ab")), 4u);
  EXPECT_EQ(a.scanExact(Value("a")), 0u);
  EXPECT_EQ(a.seek(Value(5)), 3u);
  EXPECT_EQ(a.seek(Value("")), 1u);
  // The second argument of scan is the start position; 0 searches from the first element.
  EXPECT_EQ(a.scan(Value("ab"), 3), 4u);
  EXPECT_EQ(a.scan(Value("ab"), 0), 2u);
  EXPECT_EQ(a.seek([](const Value& v) { return v.isNumber(); }), 3u);
  a.goTo(2);
  a.seek(Value("ab"));
  EXPECT_EQ(a.pos(), 2u) << "searching leaves the cursor";

  // Sorting mixed types puts nil first, then the logical value, then numbers, then strings.
  UtlArray mixed{"b", 2, Value(), "a", 1, true};
  mixed.sort();
  EXPECT_TRUE(mixed.get(1).isNil());
  EXPECT_EQ(mixed.get(2), Value(true));
  EXPECT_EQ(mixed.get(3).toNumber(), 1);
  EXPECT_EQ(mixed.get(6).toString(), "b");
}

// Text is split at CRLF. A final CRLF adds no empty line, a last line of only blanks is dropped,
// and with tabs on each tab becomes a space.
TEST(UtlStringList, TextAndLines) {
  struct Case {
    QString text;
    bool tabs;
    QStringList lines;
  };
  const Case cases[] = {
      {"a\r\nb", false, {"a", "b"}},
      {"a\r\nb\r\n", false, {"a", "b"}},
      {"a\r\n\r\nb", false, {"a", "", "b"}},
      {"a\r\n   ", false, {"a"}},
      {"", false, {}},
      {"x\ty", true, {"x y"}},
      {"x\ty", false, {"x\ty"}},
  };
  for (const Case& c : cases) {
    UtlStringList list(c.text, c.tabs);
    QStringList got;
    for (const Value& v : *list.contents()) got.append(v.toString());
    EXPECT_EQ(got, c.lines) << c.text.toStdString();
  }
  UtlStringList list;
  // setTextValue gives the text back with CRLF after each line and leaves the cursor on the last
  // line.
  EXPECT_EQ(list.setTextValue("a\r\nb"), "a\r\nb\r\n");
  EXPECT_EQ(list.pos(), 2u);
  EXPECT_EQ(list.count(), 2u);
  // fillUsing gives the previous text, and the new content is a single line.
  EXPECT_EQ(list.fillUsing("c"), "a\r\nb\r\n");
  EXPECT_EQ(list.textValue(), "c\r\n");
}

TEST(UtlStringList, ChangesKeepLineEndsOut) {
  UtlStringList list("one\r\ntwo", true);
  list.goTop();
  // setCurrent gives the old line and stores the new one with CRLF pairs removed and, as the list
  // was made with tabs on, tabs turned into spaces.
  EXPECT_EQ(list.setCurrent("x\r\ny\tz").toString(), "one");
  EXPECT_EQ(list.current().toString(), "xy z");
  list.put(2, "p\r\nq");
  EXPECT_EQ(list.get(2).toString(), "pq");
  list.add("a\r\nb");
  // Unlike put and ins, add keeps the CRLF pair; numbers are stored as their text.
  EXPECT_EQ(list.get(3).toString(), "a\r\nb") << "add keeps the pair";
  list.add(5);
  EXPECT_EQ(list.get(4).toString(), "5");
  list.ins("i\r\nj", 1u);
  EXPECT_EQ(list.get(1).toString(), "ij");
  list.add("abc");
  // "ABC" matches the "abc" added last, at position 6. "AB" finds nothing, so the lowercased value
  // must match a whole line.
  EXPECT_EQ(list.scanLower("ABC"), 6u);
  EXPECT_EQ(list.scanLower("AB"), 0u);
  UtlStringList empty;
  EXPECT_TRUE(empty.setCurrent("x").isNil());
  EXPECT_TRUE(empty.noElements());
}
