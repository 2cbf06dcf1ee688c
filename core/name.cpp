#include "core/name.h"

#include <mutex>
#include <unordered_map>

namespace nastro {

namespace {

struct TPool {
  std::mutex Lock;
  // Keys view the nodes' own texts, which never change while the node lives.
  std::unordered_map<std::string_view, void*> Nodes;
};

// Never destroyed: names in other static objects may outlive any destructor order.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
}

}  // namespace

const std::string& TName::Empty() noexcept {
  static const std::string* empty = new std::string;
  return *empty;
}

TName::TNode* TName::Intern(std::string_view text) {
  if (text.empty()) return nullptr;
  TPool& pool = Pool();
  std::lock_guard lock(pool.Lock);
  if (const auto it = pool.Nodes.find(text); it != pool.Nodes.end()) {
    auto* node = static_cast<TNode*>(it->second);
    node->Count.fetch_add(1, std::memory_order_relaxed);
    return node;
  }
  auto* node = new TNode{{1}, std::string(text)};
  try {
    pool.Nodes.emplace(node->Text, node);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

void TName::Release(TNode* node) noexcept {
  // While others hold it too, a count down is enough. The last holder takes the lock, under
  // which alone a new holder can appear (by interning the same text), and looks again.
  uint32_t count = node->Count.load(std::memory_order_relaxed);
  while (count > 1)
    if (node->Count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return;
  TPool& pool = Pool();
  std::lock_guard lock(pool.Lock);
  if (node->Count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  pool.Nodes.erase(node->Text);
  delete node;
}

size_t TName::Held() {
  TPool& pool = Pool();
  std::lock_guard lock(pool.Lock);
  return pool.Nodes.size();
}

}  // namespace nastro
