// Names: the window's sorted lists of known states and symbols, and the engine's
// interned symbols, forgotten at a reset point once many are no longer in use.
#include <iterator>
#include <unordered_set>

#include "core/engine.h"
#include "core/text.h"

namespace nastro {

// Forgets the symbols neither the work tape nor the rules hold; renumbers the rest.
void TMachine::TEngine::Compact(const std::vector<TRule>& rules) {
  std::vector<uint32_t> map(SymbolNames.size(), UINT32_MAX);
  std::deque<std::string> names{""};
  TNameMap ids;
  map[kBlankId] = kBlankId;
  auto keep = [&](uint32_t old) {
    if (map[old] != UINT32_MAX) return;
    map[old] = static_cast<uint32_t>(names.size());
    names.push_back(SymbolNames[old]);
    ids.emplace(names.back(), map[old]);
  };
  for (const TRule& r : rules)
    for (const std::string* s : {&r.ReadSym.str(), &r.WriteSym.str()})
      if (const auto it = SymbolIds.find(*s); it != SymbolIds.end()) keep(it->second);
  for (uint32_t* p = Begin(); p != End(); ++p) {
    keep(IdOf(*p));
    *p = Offset(map[IdOf(*p)]);
  }
  SymbolNames.swap(names);
  SymbolIds.swap(ids);
  CompactBelow = std::max<size_t>(1024, 2 * SymbolNames.size());
  Program.reset();
  DropHistory();
}

namespace {

// Trims the name, then inserts it in order unless already present. The list is kept
// sorted and duplicate-free, so a binary search finds both the equal entry and the place
// that appending and bubbling towards the front would reach.
bool InsertSorted(std::vector<std::string>& list, std::string_view raw, bool refuseEmpty) {
  std::string name = TrimBlanks(raw);
  if (refuseEmpty && name.empty()) return false;
  const auto at = std::lower_bound(list.begin(), list.end(), name);
  if (at != list.end() && *at == name) return false;
  list.insert(at, std::move(name));
  return true;
}

// Adds many names at once, ending as if each had been inserted in turn: a merge costs
// O((n + m) log m) where one insertion after the other would move the list m times.
bool MergeSorted(std::vector<std::string>& list, const std::vector<std::string_view>& raw,
                 bool refuseEmpty) {
  // A long tape repeats a few symbols many times: drop repeats before sorting.
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> views;
  for (std::string_view r : raw) {
    while (!r.empty() && static_cast<unsigned char>(r.front()) <= 32) r.remove_prefix(1);
    while (!r.empty() && static_cast<unsigned char>(r.back()) <= 32) r.remove_suffix(1);
    if (refuseEmpty && r.empty()) continue;
    if (seen.insert(r).second) views.push_back(r);
  }
  std::sort(views.begin(), views.end());
  std::vector<std::string> names(views.begin(), views.end());
  std::vector<std::string> merged;
  merged.reserve(list.size() + names.size());
  std::set_union(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
                 std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
                 std::back_inserter(merged));
  const bool added = merged.size() != list.size();
  list = std::move(merged);
  return added;
}

}  // namespace

bool TMachine::AddSymbol(std::string_view name) {
  const bool added = InsertSorted(FSymbols, name, false);
  if (added) ++FListsVersion;
  return added;
}

bool TMachine::AddState(std::string_view name) {
  const bool added = InsertSorted(FStates, name, true);
  if (added) ++FListsVersion;
  return added;
}

void TMachine::AddSymbols(const std::vector<std::string_view>& names) {
  if (MergeSorted(FSymbols, names, false)) ++FListsVersion;
}

void TMachine::AddStates(const std::vector<std::string_view>& names) {
  if (MergeSorted(FStates, names, true)) ++FListsVersion;
}

void TMachine::ClearSymbols() {
  FEngine->CompactIfMany(FRules);
  if (FSymbols.size() == 1) return;
  FSymbols.assign(1, "");
  ++FListsVersion;
}

void TMachine::ClearStates() {
  if (FStates.size() == 1) return;
  FStates.assign(1, "");
  ++FListsVersion;
}

size_t TMachine::InternedSymbols() const {
  return FEngine->SymbolNames.size();
}

}  // namespace nastro
