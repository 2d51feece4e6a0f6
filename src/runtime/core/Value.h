// The dynamic value of the runtime: what the save map, the object files and every loosely typed
// argument hold. Arrays and objects are shared by reference, as on the phone runtime, so that
// code can write into nested arrays in place (`clear_data[w][s] = 3`).
//
// Conversions follow the runtime's rules:
//  - a real stored into an integer is cut toward zero and wraps at 32 bits (NaN and infinities give 0);
//  - a number written as text takes the shortest decimal form that reads back to the same value,
//    whole values without a point, the exponent form from 1e21 up and below 1e-6 ("1e-7", "1e+21").
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Value;
class Array;
class Object;
struct ByteArray;

using ArrayPtr = std::shared_ptr<Array>;
using ObjectPtr = std::shared_ptr<Object>;
using BytesPtr = std::shared_ptr<ByteArray>;

// A point in time: milliseconds since 1970-01-01 UTC (a real, as the runtime keeps it).
struct Date {
  double ms = 0;
  bool operator==(const Date&) const = default;
};

// Raw bytes, shared by reference like arrays.
struct ByteArray {
  std::vector<std::uint8_t> data;
};

struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  enum class Kind : std::uint8_t { Undefined, Null, Boolean, Integer, Number, Text, Array, Object, Date, Bytes };

  Value() = default;  // undefined
  Value(std::nullptr_t) : v_(Null{}) {}
  Value(Null) : v_(Null{}) {}
  Value(bool b) : v_(b) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  // Whole numbers of any integer type: an integer when it fits in 32 bits, otherwise a real.
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
  Value(I i) {
    if (static_cast<long double>(i) >= INT32_MIN && static_cast<long double>(i) <= INT32_MAX) {
      v_ = static_cast<std::int32_t>(i);
    } else {
      v_ = static_cast<double>(i);
    }
  }
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(ArrayPtr a);
  Value(ObjectPtr o);
  Value(Date d) : v_(d) {}
  Value(BytesPtr b);

  static Value null() { return Value(nullptr); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isUndefined() const { return kind() == Kind::Undefined; }
  bool isNull() const { return kind() == Kind::Null; }
  // Undefined or null: "nothing there".
  bool isNullish() const { return isUndefined() || isNull(); }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isInteger() const { return kind() == Kind::Integer; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isNumeric() const { return isInteger() || isNumber(); }
  bool isText() const { return kind() == Kind::Text; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isBytes() const { return kind() == Kind::Bytes; }

  // Conversions, never throwing.
  bool toBoolean() const;
  double toNumber() const;
  std::int32_t toInt() const { return isInteger() ? std::get<std::int32_t>(v_) : convertToInt(); }
  std::uint32_t toUint() const;
  std::string toText() const;

  // Typed access. The pointer getters answer null when the value is of another kind.
  const ArrayPtr& array() const;
  const ObjectPtr& object() const;
  const BytesPtr& bytes() const;
  const std::string& text() const;  // "" when not a text
  Date date() const;                 // ms 0 when not a date

  // Member access on arrays and objects; reading anything else answers undefined, writing into
  // anything else does nothing. Array keys that read as indices ("3") address the dense part.
  Value get(std::string_view key) const;
  Value get(std::size_t index) const;
  Value operator[](std::string_view key) const { return get(key); }
  Value operator[](const char* key) const { return get(std::string_view(key)); }
  Value operator[](std::size_t index) const { return get(index); }
  Value operator[](int index) const { return index < 0 ? Value() : get(static_cast<std::size_t>(index)); }
  void set(std::string_view key, Value v) const;
  void set(std::size_t index, Value v) const;
  bool has(std::string_view key) const;

  // The runtime's strict equality: numbers by value (integer 1 equals real 1.0), texts by
  // content, arrays, objects and byte arrays by identity.
  bool strictEquals(const Value& other) const;

  // Name of the kind, for messages.
  static const char* kindName(Kind k);

 private:
  std::int32_t convertToInt() const;

  using Storage = std::variant<std::monostate, Null, bool, std::int32_t, double, std::string, ArrayPtr,
                               ObjectPtr, Date, BytesPtr>;
  Storage v_;
};

// Structural equality: nested arrays and objects compared by content, holes equal only to holes,
// integer and real kinds distinct unless `numericKindsEqual`.
bool deepEquals(const Value& a, const Value& b, bool numericKindsEqual = true);

// Heterogeneous lookup for text keys.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// An anonymous dynamic object: keys kept in insertion order.
class Object {
 public:
  using Entry = std::pair<std::string, Value>;

  static ObjectPtr make() { return std::make_shared<Object>(); }
  static ObjectPtr make(std::initializer_list<Entry> entries);

  bool has(std::string_view key) const;
  Value get(std::string_view key) const;  // undefined when absent
  void set(std::string_view key, Value v);
  bool remove(std::string_view key);
  void clear();
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
};

// An array: a dense part that may have holes, plus named keys in insertion order.
class Array {
 public:
  Array() = default;
  explicit Array(std::size_t length) : items_(length), present_(length, 0) {}

  static ArrayPtr make() { return std::make_shared<Array>(); }
  static ArrayPtr make(std::initializer_list<Value> items);
  static ArrayPtr ofLength(std::size_t length) { return std::make_shared<Array>(length); }

  std::size_t length() const { return items_.size(); }
  void setLength(std::size_t length);
  void reserve(std::size_t length);  // room for elements to come; the length is unchanged
  Value get(std::size_t i) const;  // undefined for a hole or past the end
  // As get, without a copy (for serialising, which visits every element).
  const Value& at(std::size_t i) const { return has(i) ? items_[i] : hole(); }
  // Every slot of the dense part (holes read as undefined), and how many lead up to the first hole.
  std::span<const Value> slots() const { return items_; }
  std::size_t denseLength() const;
  // False for a hole or past the end.
  bool has(std::size_t i) const { return i < items_.size() && (present_.empty() || present_[i]); }
  // Grows with holes as needed. Appending, what building and reading arrays mostly do, stays inline.
  void set(std::size_t i, Value v) {
    if (i == items_.size() && i <= kMaxIndex) {
      items_.push_back(std::move(v));
      if (!present_.empty()) present_.push_back(1);
    } else {
      setAt(i, std::move(v));
    }
  }
  void push(Value v) { set(items_.size(), std::move(v)); }
  // Appends an element made in place from `args` (what a Value is made from).
  template <typename... Args>
  void emplace(Args&&... args) {
    items_.emplace_back(std::forward<Args>(args)...);
    if (!present_.empty()) present_.push_back(1);
  }
  Value pop();
  void removeAt(std::size_t i);  // leaves a hole ("delete a[i]")
  void clear();

  // Named keys; an index-like key ("7") addresses the dense part instead.
  const Object& named() const { return named_; }
  Value getKey(std::string_view key) const;
  void setKey(std::string_view key, Value v);
  bool hasKey(std::string_view key) const;

  // Largest index the dense part accepts (the runtime's array length limit less one).
  static constexpr std::size_t kMaxIndex = 0xFFFFFFFEu;
  // Parses a canonical array index ("0", "17"; not "01", "-1", "1.0"). Answers false otherwise.
  static bool parseIndex(std::string_view key, std::size_t& index);

 private:
  static const Value& hole();
  void setAt(std::size_t i, Value v);
  void makeHoles();
  std::vector<Value> items_;
  // 1 where set, 0 for a hole; empty while the array has no hole, which most never have (one
  // allocation less per array, and nothing to keep up on append). Bytes, not bits: checked for
  // every element read or written.
  std::vector<std::uint8_t> present_;
  Object named_;
};

}  // namespace rt
