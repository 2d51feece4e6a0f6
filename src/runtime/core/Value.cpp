/*
 * Converts, compares and stores script-like values. Conversions switch on kind(), and the integer
 * conversions and numeric comparisons build on toNumber(). Object keeps its entries in insertion
 * order, with index_ mapping each key to its position; Array keeps its items beside present_, a
 * list of flags that stays empty until the first hole appears. In both classes the paired
 * containers must change together, or lookups read the wrong slot.
 */
#include "runtime/core/Value.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/NumberText.h"

namespace rt {

namespace {

// The accessors below return references, so a value of another kind needs something lasting to
// refer to; a temporary would dangle.
const ArrayPtr kNoArray;
const ObjectPtr kNoObject;
const BytesPtr kNoBytes;
const std::string kNoText;

}  // namespace

// An empty pointer becomes Null, so a value built here with kind Array has an array behind it. The
// two constructors below do the same.
Value::Value(ArrayPtr a) {
  if (a) v_ = std::move(a);
  else v_ = Null{};
}

Value::Value(ObjectPtr o) {
  if (o) v_ = std::move(o);
  else v_ = Null{};
}

Value::Value(BytesPtr b) {
  if (b) v_ = std::move(b);
  else v_ = Null{};
}

bool Value::toBoolean() const {
  switch (kind()) {
    case Kind::Undefined:
    case Kind::Null: return false;
    case Kind::Boolean: return std::get<bool>(v_);
    case Kind::Integer: return std::get<std::int32_t>(v_) != 0;
    case Kind::Number: {
      const double d = std::get<double>(v_);
      // Both zeros and NaN are false.
      return d != 0 && !std::isnan(d);
    }
    case Kind::Text: return !std::get<std::string>(v_).empty();
    // Containers, dates and bytes are true even when empty or zero.
    default: return true;
  }
}

double Value::toNumber() const {
  switch (kind()) {
    case Kind::Undefined: return std::nan("");
    case Kind::Null: return 0;
    case Kind::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer: return std::get<std::int32_t>(v_);
    case Kind::Number: return std::get<double>(v_);
    case Kind::Text: return textToNumber(std::get<std::string>(v_));
    case Kind::Date: return std::get<Date>(v_).ms;
    // Goes through the joined text: [] gives "" and so 0, [7] gives 7, and [1,2] gives "1,2",
    // which is NaN.
    case Kind::Array: return textToNumber(toText());
    default: return std::nan("");
  }
}

std::int32_t Value::convertToInt() const { return toInt32(toNumber()); }

std::uint32_t Value::toUint() const {
  // Keeps the 32 bits as they are, so -1 becomes 4294967295 without a trip through double.
  if (isInteger()) return static_cast<std::uint32_t>(std::get<std::int32_t>(v_));
  return toUint32(toNumber());
}

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
    case Kind::Integer: return std::to_string(std::get<std::int32_t>(v_));
    case Kind::Number: return numberToText(std::get<double>(v_));
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::Array: {
      // Elements joined by commas; holes, undefined and null stand as empty texts.
      const Array& a = *std::get<ArrayPtr>(v_);
      std::string out;
      for (std::size_t i = 0; i < a.length(); ++i) {
        if (i) out += ',';
        const Value e = a.get(i);
        // A nested array is joined by the same rule, without brackets: [1, null, [2, 3]] gives
        // "1,,2,3".
        if (!e.isNullish()) out += e.toText();
      }
      return out;
    }
    case Kind::Object: return "[object Object]";
    // A date's text is its millisecond count, not a calendar form.
    case Kind::Date: return numberToText(std::get<Date>(v_).ms);
    case Kind::Bytes: {
      const auto& d = std::get<BytesPtr>(v_)->data;
      // The bytes are copied unchanged, with no check that they form valid text.
      return std::string(d.begin(), d.end());
    }
  }
  return {};
}

const ArrayPtr& Value::array() const { return isArray() ? std::get<ArrayPtr>(v_) : kNoArray; }
const ObjectPtr& Value::object() const { return isObject() ? std::get<ObjectPtr>(v_) : kNoObject; }
const BytesPtr& Value::bytes() const { return isBytes() ? std::get<BytesPtr>(v_) : kNoBytes; }
const std::string& Value::text() const { return isText() ? std::get<std::string>(v_) : kNoText; }
Date Value::date() const { return isDate() ? std::get<Date>(v_) : Date{}; }

Value Value::get(std::string_view key) const {
  if (isObject()) return std::get<ObjectPtr>(v_)->get(key);
  if (isArray()) return std::get<ArrayPtr>(v_)->getKey(key);
  return {};
}

Value Value::get(std::size_t index) const {
  if (isArray()) return std::get<ArrayPtr>(v_)->get(index);
  // An object has no numeric slots, so index 7 is looked up under the key "7".
  if (isObject()) return std::get<ObjectPtr>(v_)->get(std::to_string(index));
  return {};
}

// Can be const because the write goes to the container pointed to, not to this value; other values
// holding the same pointer see the change. On kinds other than object and array it does nothing.
void Value::set(std::string_view key, Value v) const {
  if (isObject()) std::get<ObjectPtr>(v_)->set(key, std::move(v));
  else if (isArray()) std::get<ArrayPtr>(v_)->setKey(key, std::move(v));
}

void Value::set(std::size_t index, Value v) const {
  if (isArray()) std::get<ArrayPtr>(v_)->set(index, std::move(v));
  else if (isObject()) std::get<ObjectPtr>(v_)->set(std::to_string(index), std::move(v));
}

bool Value::has(std::string_view key) const {
  if (isObject()) return std::get<ObjectPtr>(v_)->has(key);
  if (isArray()) return std::get<ArrayPtr>(v_)->hasKey(key);
  return false;
}

bool Value::strictEquals(const Value& other) const {
  // Integer 1 equals Number 1.0, since both are compared as doubles; NaN is unequal even to
  // itself.
  if (isNumeric() && other.isNumeric()) return toNumber() == other.toNumber();
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Undefined:
    case Kind::Null: return true;
    case Kind::Boolean: return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Kind::Text: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    // Arrays, objects and bytes are equal here only when they are the same instance; deepEquals
    // compares contents.
    case Kind::Array: return std::get<ArrayPtr>(v_) == std::get<ArrayPtr>(other.v_);
    case Kind::Object: return std::get<ObjectPtr>(v_) == std::get<ObjectPtr>(other.v_);
    case Kind::Date: return std::get<Date>(v_) == std::get<Date>(other.v_);
    case Kind::Bytes: return std::get<BytesPtr>(v_) == std::get<BytesPtr>(other.v_);
    default: return false;
  }
}

const char* Value::kindName(Kind k) {
  switch (k) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Number: return "number";
    case Kind::Text: return "text";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
    case Kind::Date: return "date";
    case Kind::Bytes: return "bytes";
  }
  return "?";
}

namespace {

bool deepEqualsImpl(const Value& a, const Value& b, bool numericKindsEqual, int depth) {
  // Bounds the recursion, so structures that contain themselves come to an end. Values nested
  // deeper than this compare as unequal.
  if (depth > 256) return false;
  if (a.isNumeric() && b.isNumeric()) {
    if (!numericKindsEqual && a.kind() != b.kind()) return false;
    const double x = a.toNumber(), y = b.toNumber();
    // Unlike strictEquals, two NaNs match, so a value holding NaN can equal its copy.
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  if (a.kind() != b.kind()) return false;
  if (a.isArray()) {
    const Array& x = *a.array();
    const Array& y = *b.array();
    if (&x == &y) return true;
    if (x.length() != y.length()) return false;
    for (std::size_t i = 0; i < x.length(); ++i) {
      // A hole and a stored undefined both read as undefined, so the flags are compared first to
      // tell them apart.
      if (x.has(i) != y.has(i)) return false;
      if (!deepEqualsImpl(x.get(i), y.get(i), numericKindsEqual, depth + 1)) return false;
    }
    // The named properties are wrapped as objects to reuse the object comparison below.
    return deepEqualsImpl(Value(std::make_shared<Object>(x.named())), Value(std::make_shared<Object>(y.named())),
                          numericKindsEqual, depth + 1);
  }
  if (a.isObject()) {
    const Object& x = *a.object();
    const Object& y = *b.object();
    if (&x == &y) return true;
    // With equal sizes, finding each key of x in y proves that the key sets match; the order of
    // entries does not matter.
    if (x.size() != y.size()) return false;
    for (const auto& [k, v] : x.entries()) {
      if (!y.has(k)) return false;
      if (!deepEqualsImpl(v, y.get(k), numericKindsEqual, depth + 1)) return false;
    }
    return true;
  }
  if (a.isBytes()) return a.bytes()->data == b.bytes()->data;
  if (a.isDate()) {
    // Invalid dates (NaN) are alike, as NaN numbers are above.
    const double x = a.date().ms, y = b.date().ms;
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  // What remains is undefined, null, booleans and text, where strict equality already compares
  // contents.
  return a.strictEquals(b);
}

}  // namespace

bool deepEquals(const Value& a, const Value& b, bool numericKindsEqual) {
  return deepEqualsImpl(a, b, numericKindsEqual, 0);
}

// ---- Object ----

ObjectPtr Object::make(std::initializer_list<Entry> entries) {
  auto o = make();
  // A repeated key keeps its first position and takes the last value, because set() overwrites in
  // place.
  for (const auto& [k, v] : entries) o->set(k, v);
  return o;
}

bool Object::has(std::string_view key) const { return index_.find(key) != index_.end(); }

Value Object::get(std::string_view key) const {
  auto it = index_.find(key);
  // A missing key reads as undefined, just like a stored undefined; has() tells them apart.
  return it == index_.end() ? Value() : entries_[it->second].second;
}

void Object::set(std::string_view key, Value v) {
  auto it = index_.find(key);
  if (it != index_.end()) {
    entries_[it->second].second = std::move(v);
    return;
  }
  // The position is the size before the append, so this has to come before emplace_back.
  index_.emplace(std::string(key), entries_.size());
  entries_.emplace_back(std::string(key), std::move(v));
}

bool Object::remove(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  // Copied out because erasing the index entry invalidates `it`.
  const std::size_t at = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Entries behind the removed one moved down by one, so their positions follow: after removing
  // position 1 of 3, position 2 becomes 1. This makes removal linear in the number of entries.
  for (auto& [k, i] : index_) {
    if (i > at) --i;
  }
  return true;
}

void Object::clear() {
  entries_.clear();
  index_.clear();
}

// ---- Array ----

ArrayPtr Array::make(std::initializer_list<Value> items) {
  auto a = make();
  for (const auto& v : items) a->push(v);
  return a;
}

void Array::makeHoles() {
  if (!present_.empty()) return;
  present_.reserve(items_.capacity());
  // The items already there are flagged present; an empty present_ means that there are no holes.
  present_.assign(items_.size(), 1);
}

void Array::setLength(std::size_t length) {
  // Growing adds holes, not stored undefined values: from length 2 to 4 the flags become 1, 1, 0,
  // 0. Shrinking cuts flags and items alike.
  if (length > items_.size()) {
    makeHoles();
    present_.resize(length, 0);
  } else if (!present_.empty()) {
    present_.resize(length);
  }
  items_.resize(length);
}

void Array::reserve(std::size_t length) {
  items_.reserve(length);
  if (!present_.empty()) present_.reserve(length);
}

Value Array::get(std::size_t i) const { return has(i) ? items_[i] : Value(); }

std::size_t Array::denseLength() const {
  if (present_.empty()) return items_.size();
  // The length of the run before the first hole: with flags 1, 0, 1 the answer is 1.
  return static_cast<std::size_t>(std::find(present_.begin(), present_.end(), 0) - present_.begin());
}

const Value& Array::hole() {
  static const Value kHole;
  return kHole;
}

void Array::setAt(std::size_t i, Value v) {
  // An index beyond the limit becomes a named property, so it neither allocates a huge array nor
  // changes the length.
  if (i > kMaxIndex) {
    named_.set(std::to_string(i), std::move(v));
    return;
  }
  // Setting index 4 of a 2-item array makes the length 5: 2 and 3 stay holes, while 4 is flagged
  // present below.
  if (i >= items_.size()) setLength(i + 1);
  items_[i] = std::move(v);
  if (!present_.empty()) present_[i] = 1;
}

Value Array::pop() {
  if (items_.empty()) return {};
  // Read before the slot is dropped; a hole at the end comes out as undefined.
  Value v = get(items_.size() - 1);
  setLength(items_.size() - 1);
  return v;
}

// Leaves a hole and keeps the length, so later items do not shift; an index past the end is
// ignored.
void Array::removeAt(std::size_t i) {
  if (i < items_.size()) {
    makeHoles();
    items_[i] = Value();
    present_[i] = 0;
  }
}

void Array::clear() {
  items_.clear();
  present_.clear();
  named_.clear();
}

bool Array::parseIndex(std::string_view key, std::size_t& index) {
  // Ten digits at most fit easily in 64 bits, so the sum below cannot overflow.
  if (key.empty() || key.size() > 10) return false;
  // Only the canonical spelling is an index: "0" and "42" are, while "007" remains a name of its
  // own.
  if (key.size() > 1 && key[0] == '0') return false;
  std::uint64_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > kMaxIndex) return false;
  index = static_cast<std::size_t>(v);
  return true;
}

Value Array::getKey(std::string_view key) const {
  std::size_t i;
  // `i` has no value until parseIndex succeeds, so it may be used in this branch alone.
  if (parseIndex(key, i)) return get(i);
  if (key == "length") return Value(static_cast<double>(items_.size()));
  return named_.get(key);
}

void Array::setKey(std::string_view key, Value v) {
  std::size_t i;
  if (parseIndex(key, i)) set(i, std::move(v));
  else named_.set(key, std::move(v));
}

bool Array::hasKey(std::string_view key) const {
  std::size_t i;
  if (parseIndex(key, i)) return has(i);
  return named_.has(key);
}

}  // namespace rt
