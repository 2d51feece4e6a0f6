// Reads arbitrary bytes as AMF3. Bytes that read must write back, read back alike and write the
// same bytes again; bytes that do not read must fail with Amf3Error and nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "runtime/core/Amf3.h"

namespace {

// deepEquals, but linear on shared values: bytes may share one array a million ways, which a
// plain walk would visit a million times. It also checks that sharing came back as sharing.
class Alike {
 public:
  bool operator()(const rt::Value& a, const rt::Value& b) {
    if (a.isArray() && b.isArray()) {
      bool first = false;
      if (!paired(a.array().get(), b.array().get(), first)) return false;
      if (!first) return true;
      const rt::Array& x = *a.array();
      const rt::Array& y = *b.array();
      if (x.length() != y.length() || x.named().size() != y.named().size()) return false;
      for (std::size_t i = 0; i < x.length(); ++i) {
        if (x.has(i) != y.has(i) || !(*this)(x.at(i), y.at(i))) return false;
      }
      return members(x.named(), y.named());
    }
    if (a.isObject() && b.isObject()) {
      bool first = false;
      if (!paired(a.object().get(), b.object().get(), first)) return false;
      if (!first) return true;
      return a.object()->size() == b.object()->size() && members(*a.object(), *b.object());
    }
    if (a.isBytes() && b.isBytes()) {
      bool first = false;
      if (!paired(a.bytes().get(), b.bytes().get(), first)) return false;
    }
    return rt::deepEquals(a, b);
  }

 private:
  bool members(const rt::Object& x, const rt::Object& y) {
    for (const auto& [k, v] : x.entries()) {
      if (!y.has(k) || !(*this)(v, y.get(k))) return false;
    }
    return true;
  }

  // Pairs p with q, one to one; `first` tells whether p is new (its contents still to compare).
  bool paired(const void* p, const void* q, bool& first) {
    auto [it, added] = forth_.try_emplace(p, q);
    auto [back, addedBack] = back_.try_emplace(q, p);
    first = added;
    return it->second == q && back->second == p && added == addedBack;
  }

  std::unordered_map<const void*, const void*> forth_, back_;
};

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "amf3_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rt::Value v;
  try {
    v = rt::amf3Decode(std::span(data, size));
  } catch (const rt::Amf3Error&) {
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = rt::amf3Encode(v);
  } catch (const rt::Amf3Error& e) {
    fault(e.what());
  }
  rt::Value again;
  try {
    std::size_t consumed = 0;
    again = rt::amf3Decode(bytes, &consumed);
    if (consumed != bytes.size()) fault("the value written back does not read to its end");
  } catch (const rt::Amf3Error& e) {
    fault(e.what());
  }
  if (!Alike()(v, again)) fault("the value written back reads differently");
  if (rt::amf3Encode(again) != bytes) fault("the value written back writes different bytes");
  return 0;
}
