/*
 * Stores every cell in blocks of 4096 and shares item lists through counted slots. SetItems takes
 * a slot for the new list with Hold, then releases the old one with Drop. Drop frees the slot and
 * its ByList entry once no cell uses it.
 */
#include "ui/cells/cell_model.h"

namespace nastro::ui {

void TCellModel::Grow(int n) {
  if (n <= Size) return;
  // Adds whole blocks until they cover n: n = 5000 needs two blocks of 4096, which hold 8192
  // cells.
  while (static_cast<int64_t>(Blocks.size()) * BlockSize < n) {
    Blocks.push_back(std::make_unique<TCell[]>(BlockSize));
  }
  Size = n;
}

void TCellModel::SetItems(int cell, const TItems& items) {
  TCell& c = At(cell);
  if (Slots[c.Items].Items == items) return;
  const uint32_t slot = Hold(items);
  Drop(c.Items);
  c.Items = slot;
}

void TCellModel::SetColors(int cell, uint32_t background, uint32_t foreground) {
  TCell& c = At(cell);
  c.Background = (c.Background & BoundBit) | ColoredBit | (background & 0xFFFFFF);
  c.Foreground = foreground & 0xFFFFFF;
}

void TCellModel::SetBound(int cell, bool bound) {
  TCell& c = At(cell);
  c.Background = bound ? c.Background | BoundBit : c.Background & ~BoundBit;
}

uint32_t TCellModel::Hold(const TItems& items) {
  if (!items) return 0;
  uint32_t slot = LastSlot;
  // LastSlot skips the hash lookup when consecutive cells get the same list.
  if (slot == 0 || Slots[slot].Items != items) {
    const auto found = ByList.find(items.get());
    if (found != ByList.end()) {
      slot = found->second;
    } else {
      // Freed slot numbers are reused before Slots grows.
      if (FreeSlots.empty()) {
        slot = static_cast<uint32_t>(Slots.size());
        Slots.emplace_back();
      } else {
        slot = FreeSlots.back();
        FreeSlots.pop_back();
      }
      Slots[slot].Items = items;
      ByList.emplace(items.get(), slot);
    }
    LastSlot = slot;
  }
  ++Slots[slot].Users;
  return slot;
}

void TCellModel::Drop(uint32_t slot) {
  // Slot 0 means no items and keeps no user count.
  if (slot == 0 || --Slots[slot].Users > 0) return;
  ByList.erase(Slots[slot].Items.get());
  Slots[slot].Items.reset();
  FreeSlots.push_back(slot);
  if (LastSlot == slot) LastSlot = 0;
}

}  // namespace nastro::ui
