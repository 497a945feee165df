/*
 * Keeps a shared vector of values with a 1-based cursor, a cached element count and end and start
 * flags. Moves change only the cursor and flags; get, put and replace move with goTo, then read or
 * write through current and setCurrent. add, ins and del change the vector, refresh the count and
 * put the cursor back in range. growCheck runs before anything grows, so a throw leaves the
 * contents unchanged.
 */
#include "util/utlarray.h"

#include <algorithm>

#include "util/utlerror.h"

namespace vz {

namespace {

// Order between any two values: by type first, then by value.
bool lessThan(const Value& a, const Value& b) {
  // Different types order by their enum number; when compareValues gives no result the pair counts
  // as not less.
  if (a.type() != b.type()) return static_cast<int>(a.type()) < static_cast<int>(b.type());
  const auto c = compareValues(a, b);
  return c && *c < 0;
}

bool matches(const Value& element, const Value& value, bool exact) {
  if (element.isString() && value.isString()) return stringEquals(element.toString(), value.toString(), exact);
  return element == value;
}

}  // namespace

UtlArray::UtlArray() : m_contents(std::make_shared<Values>()) {}

UtlArray::UtlArray(ValuesPtr contents) : UtlArray() { setContents(std::move(contents)); }

UtlArray::UtlArray(std::initializer_list<Value> values) : UtlArray(std::make_shared<Values>(values)) {}

void UtlArray::growCheck(std::size_t newSize) const {
  if (newSize > kMaxElements)
    throw UtlError(QStringLiteral("UtlArray: mehr als 65.535 Elemente"), gencode::kBadArgument);
}

void UtlArray::setContents(ValuesPtr contents) {
  if (!contents) return;
  growCheck(contents->size());
  m_contents = std::move(contents);
  m_size = static_cast<quint32>(m_contents->size());
  m_position = 1;
  m_eof = false;
}

UtlArray::ValuesPtr UtlArray::fillUsing(ValuesPtr contents) {
  ValuesPtr previous = m_contents;
  setContents(std::move(contents));
  return previous;
}

Value UtlArray::current() const {
  // Checked against the vector's own size as well, since the shared vector can change outside this
  // object.
  if (m_size == 0 || m_position == 0 || m_position > m_contents->size()) return {};
  return (*m_contents)[m_position - 1];
}

Value UtlArray::setCurrent(const Value& value) {
  if (m_size == 0 || m_position == 0 || m_position > m_contents->size()) return {};
  return std::exchange((*m_contents)[m_position - 1], value);
}

bool UtlArray::goTop() {
  if (m_size != 0) {
    m_position = 1;
    m_eof = false;
  }
  // Judged by the cursor: an empty array filled by setContents still has cursor 1 and returns
  // true, while after zap the cursor is 0 and it returns false.
  return m_position == 1;
}

bool UtlArray::goBottom() {
  m_position = m_size;
  m_eof = false;
  return m_position != 0;
}

bool UtlArray::goTo(quint32 position) {
  if (position > m_size) return false;
  if (position != 0) m_position = position;
  m_eof = false;
  return true;
}

// The target is computed with signed arithmetic: a step before the first element puts the
// cursor before it instead of wrapping around to a high position.
bool UtlArray::skip(qint64 count) {
  // Example with 5 elements and cursor 3: skip(3) gives 6, leaving the cursor on 5 with eof set;
  // skip(-3) gives 0, leaving it on 1 with bof set.
  const qint64 target = static_cast<qint64>(m_position) + count;
  if (target <= 0) {
    pastTop();
    return false;
  }
  if (target > static_cast<qint64>(m_size)) {
    pastBottom();
    return false;
  }
  m_position = static_cast<quint32>(target);
  m_eof = m_bof = false;
  return true;
}

void UtlArray::pastTop() {
  m_bof = true;
  m_position = 1;
}

void UtlArray::pastBottom() {
  m_eof = true;
  m_position = m_size;
}

Value UtlArray::get(quint32 position) { return goTo(position) ? current() : Value(); }

Value UtlArray::put(quint32 position, const Value& value) {
  if (!goTo(position)) return {};
  setCurrent(value);
  return value;
}

Value UtlArray::replace(const Value& value, quint32 position) {
  if (!goTo(position)) return {};
  return setCurrent(value);
}

void UtlArray::add(const Value& value) {
  growCheck(static_cast<std::size_t>(m_size) + 1);
  m_contents->push_back(value);
  m_size = static_cast<quint32>(m_contents->size());
  if (m_position == 0) m_position = 1;
  m_eof = m_bof = false;
}

void UtlArray::ins(const Value& value, std::optional<quint32> position) {
  const quint32 remembered = m_position;
  growCheck(static_cast<std::size_t>(m_size) + 1);
  quint32 at = position.value_or(m_position);
  if (at == 0) at = 1;
  const quint32 newSize = static_cast<quint32>(m_contents->size()) + 1;
  // Example with 3 elements: ins(v, 10) clamps to 4 and appends.
  if (at > newSize) at = newSize;
  m_contents->insert(m_contents->begin() + (at - 1), value);
  m_size = newSize;
  // The cursor keeps its number, not its element: with the cursor on 2, an insertion at 1 leaves
  // it naming the former first element.
  m_position = std::max<quint32>(remembered, 1);
}

Value UtlArray::deleteCurrent() {
  if (m_size == 0 || m_position == 0) return {};
  Value removed = current();
  m_contents->erase(m_contents->begin() + (m_position - 1));
  m_size = static_cast<quint32>(m_contents->size());
  if (m_size == 0) {
    pastBottom();
  }
  // Deleting the last of 4 elements with the cursor on 4 leaves the cursor on 3.
  m_position = std::min(m_position, m_size);
  m_eof = m_size == 0;
  return removed;
}

Value UtlArray::del(quint32 position) {
  const quint32 remembered = m_position;
  Value removed;
  if (goTo(position)) removed = deleteCurrent();
  // The earlier cursor comes back, capped to the new size: cursor 4 of 4 and del(2) end on 3.
  m_position = std::min(remembered, m_size);
  return removed;
}

bool UtlArray::zap() {
  // A fresh vector replaces the old one instead of emptying it, so other holders of the previous
  // vector keep its elements.
  m_contents = std::make_shared<Values>();
  m_position = m_size = 0;
  m_eof = m_bof = true;
  return true;
}

quint32 UtlArray::scan(const Value& value, quint32 start) const {
  return scan([&value](const Value& e) { return matches(e, value, false); }, start);
}

quint32 UtlArray::scan(const Matcher& matcher, quint32 start) const {
  const Values& v = *m_contents;
  // Start 0 counts as 1; the result is 1-based and the cursor does not move.
  for (std::size_t i = std::max<quint32>(start, 1) - 1; i < v.size(); ++i)
    if (matcher(v[i])) return static_cast<quint32>(i + 1);
  return 0;
}

quint32 UtlArray::scanExact(const Value& value) const {
  return scan([&value](const Value& e) { return matches(e, value, true); }, 1);
}

void UtlArray::sort(quint32 start) {
  Values& v = *m_contents;
  const std::size_t from = std::max<quint32>(start, 1) - 1;
  if (from >= v.size()) return;
  // Only the part from start on is sorted, and stable_sort keeps equal or unordered pairs in their
  // previous order.
  std::stable_sort(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), lessThan);
}

}  // namespace vz
