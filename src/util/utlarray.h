#pragma once

#include <QtGlobal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/value.h"

namespace vz {

// A list of values walked like a table: a 1-based cursor with end and start flags (goTop, skip,
// eof, current), changes at the cursor or at a position, searches and sorting. The contents are
// shared, not copied: the vector handed in is the one the object changes. At most 65,535
// elements; growing beyond that throws UtlError.
class UtlArray {
 public:
  using Values = std::vector<Value>;
  using ValuesPtr = std::shared_ptr<Values>;
  using Matcher = std::function<bool(const Value&)>;

  static constexpr quint32 kMaxElements = 65535;

  UtlArray();
  explicit UtlArray(ValuesPtr contents);
  UtlArray(std::initializer_list<Value> values);
  virtual ~UtlArray() = default;

  // Contents: the vector becomes this object's own (shared); size from it, cursor on 1, end flag
  // off (the start flag is left). A null pointer changes nothing.
  void setContents(ValuesPtr contents);
  void setContents(const UtlArray& other) { setContents(other.m_contents); }
  const ValuesPtr& contents() const { return m_contents; }
  // Takes the vector as setContents does; returns the previous contents.
  virtual ValuesPtr fillUsing(ValuesPtr contents);

  quint32 size() const { return m_size; }
  quint32 elementCount() const { return m_size; }
  bool noElements() const { return m_size == 0; }
  quint32 pos() const { return m_position; }
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }

  // The element at the cursor; nil when the array is empty.
  Value current() const;
  // Stores at the cursor and gives the replaced element; nothing happens on an empty array.
  virtual Value setCurrent(const Value& value);

  bool goTop();
  bool goBottom();
  // 1..size moves there; 0 keeps the cursor (the current element); beyond the size: false.
  bool goTo(quint32 position);
  bool skip(qint64 count = 1);
  bool skipNext() { return skip(1); }
  bool skipPrevious() { return skip(-1); }

  Value get(quint32 position);
  Value item(quint32 position) { return get(position); }
  // Stores at the position (0: the cursor); nil and nothing stored beyond the size.
  Value put(quint32 position, const Value& value);
  Value storeAt(const Value& value, quint32 position) { return put(position, value); }
  Value setItem(const Value& value, quint32 position) { return put(position, value); }
  Value setDefault(const Value& value, quint32 position) { return put(position, value); }
  // The element replaced, nil when the position is beyond the size.
  Value replace(const Value& value, quint32 position);

  // Appends; the cursor moves to 1 only when it was 0; both flags off.
  virtual void add(const Value& value);
  virtual void append() { add(Value()); }
  // Inserts at the position (none: the cursor, at least 1); the cursor keeps its number.
  virtual void ins(const Value& value, std::optional<quint32> position = std::nullopt);
  void insert(const Value& value, quint32 position) { ins(value, position); }
  // Removes the element at the position (0: the cursor); the removed element or nil.
  Value del(quint32 position);
  Value deleteAt(quint32 position) { return del(position); }

  bool zap();
  bool clear() { return zap(); }

  // First element (from 1, or from start) equal under non-exact comparison (a string element
  // that begins with a string value) or accepted by the matcher; 0 when none.
  quint32 seek(const Value& value) const { return scan(value, 1); }
  quint32 seek(const Matcher& matcher) const { return scan(matcher, 1); }
  quint32 scan(const Value& value, quint32 start) const;
  quint32 scan(const Matcher& matcher, quint32 start) const;
  // First element exactly equal (whole strings); 0 when none.
  quint32 scanExact(const Value& value) const;
  // Ascending from the start position (1: all) to the end; values of different types order by
  // their type (nil, logic, number, string, date, symbol, object). The cursor keeps its number.
  void sort(quint32 start = 1);

 protected:
  Value deleteCurrent();
  void pastTop();
  void pastBottom();
  Values& values() { return *m_contents; }
  const Values& values() const { return *m_contents; }

 private:
  void growCheck(std::size_t newSize) const;

  ValuesPtr m_contents;
  quint32 m_position = 0;
  quint32 m_size = 0;
  bool m_eof = true;
  bool m_bof = true;
};

}  // namespace vz
