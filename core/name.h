// A name as rules and grid cells hold it: one pointer to a shared, counted copy of the
// text, so that a program of millions of short rules costs a few bytes a field instead of
// a string each, and two names compare by address. Immutable; "" holds nothing at all.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace nastro {

class TName {
 public:
  TName() noexcept = default;
  // Implicit, so that rules are written as {"q0", "1", "q1", "", ">"}.
  TName(std::string_view text) : FNode(Intern(text)) {}
  TName(const std::string& text) : TName(std::string_view(text)) {}
  TName(const char* text) : TName(std::string_view(text)) {}
  TName(const TName& other) noexcept : FNode(other.FNode) {
    if (FNode) FNode->Count.fetch_add(1, std::memory_order_relaxed);
  }
  TName(TName&& other) noexcept : FNode(std::exchange(other.FNode, nullptr)) {}
  TName& operator=(TName other) noexcept {
    std::swap(FNode, other.FNode);
    return *this;
  }
  ~TName() {
    if (FNode) Release(FNode);
  }

  const std::string& str() const noexcept { return FNode ? FNode->Text : Empty(); }
  operator const std::string&() const noexcept { return str(); }
  operator std::string_view() const noexcept { return str(); }
  bool empty() const noexcept { return FNode == nullptr; }
  size_t size() const noexcept { return str().size(); }
  const char* data() const noexcept { return str().data(); }
  const char* c_str() const noexcept { return str().c_str(); }

  // Equal texts are one node: the address decides.
  friend bool operator==(const TName& a, const TName& b) noexcept { return a.FNode == b.FNode; }
  friend bool operator==(const TName& a, std::string_view b) noexcept { return a.str() == b; }
  friend bool operator==(const TName& a, const std::string& b) noexcept { return a.str() == b; }
  friend bool operator==(const TName& a, const char* b) noexcept { return a.str() == b; }
  friend std::strong_ordering operator<=>(const TName& a, const TName& b) noexcept {
    // compare(), not <=>: the web build's library has no <=> for strings.
    return a.FNode == b.FNode ? std::strong_ordering::equal : a.str().compare(b.str()) <=> 0;
  }

  friend std::string operator+(const std::string& a, const TName& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const TName& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const char* a, const TName& b) { return a + b.str(); }
  friend std::string operator+(const TName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TName& a, const char* b) { return a.str() + b; }
  friend std::ostream& operator<<(std::ostream& out, const TName& name) {
    return out << name.str();
  }

  // Distinct texts held right now, in every thread (for tests).
  static size_t Held();

 private:
  struct TNode {
    std::atomic<uint32_t> Count{1};
    std::string Text;
  };
  static TNode* Intern(std::string_view text);
  static void Release(TNode* node) noexcept;
  static const std::string& Empty() noexcept;

  TNode* FNode = nullptr;
};

}  // namespace nastro

template <>
struct std::hash<nastro::TName> {
  size_t operator()(const nastro::TName& name) const noexcept {
    return std::hash<std::string_view>{}(name.str());
  }
};
