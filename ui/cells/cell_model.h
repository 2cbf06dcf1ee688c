// What a cell surface knows about every cell, kept compact: a strip may hold 100,000 cells and
// memory that is touched for the first time costs more than the work done in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/name.h"

namespace nastro::ui {

// One immutable item list, shared by every cell that offers it.
using TItems = std::shared_ptr<const std::vector<std::string>>;

class TCellModel {
 public:
  int Count() const { return Size; }
  // Cells are only added: a smaller n is ignored. New cells are empty, without items or colours.
  void Grow(int n);

  // The index must be in [0, Count()).
  const std::string& Text(int cell) const { return At(cell).Text; }
  void SetText(int cell, std::string_view text) {
    if (At(cell).Text != text) At(cell).Text = text;
  }

  const TItems& Items(int cell) const { return Slots[At(cell).Items].Items; }
  void SetItems(int cell, const TItems& items);
  // How many different item lists the cells hold; lists no cell holds any more are let go.
  int ListCount() const { return static_cast<int>(ByList.size()); }

  bool Colored(int cell) const { return (At(cell).Background & ColoredBit) != 0; }
  uint32_t Background(int cell) const { return At(cell).Background & 0xFFFFFF; }
  uint32_t Foreground(int cell) const { return At(cell).Foreground; }
  void SetColors(int cell, uint32_t background, uint32_t foreground);

  // Whether a widget shows the cell; kept here so that finding a cell's widget costs nothing for
  // the many cells that have none.
  bool Bound(int cell) const { return (At(cell).Background & BoundBit) != 0; }
  void SetBound(int cell, bool bound);

 private:
  static constexpr uint32_t ColoredBit = 1u << 24;
  static constexpr uint32_t BoundBit = 1u << 25;
  static constexpr int BlockBits = 12;
  static constexpr int BlockSize = 1 << BlockBits;

  struct TCell {
    TName Text;               // a grid of millions of rules repeats few texts
    uint32_t Items = 0;       // slot of its item list, 0 for none
    uint32_t Background = 0;  // 0xRRGGBB and the two flags
    uint32_t Foreground = 0;
  };
  struct TSlot {
    TItems Items;
    int Users = 0;
  };

  TCell& At(int cell) { return Blocks[cell >> BlockBits][cell & (BlockSize - 1)]; }
  const TCell& At(int cell) const { return Blocks[cell >> BlockBits][cell & (BlockSize - 1)]; }
  uint32_t Hold(const TItems& items);
  void Drop(uint32_t slot);

  // Fixed-size blocks: growing never moves cells, so each page is touched once.
  std::vector<std::unique_ptr<TCell[]>> Blocks;
  int Size = 0;
  std::vector<TSlot> Slots{1};  // slot 0 is "no items"
  std::vector<uint32_t> FreeSlots;
  std::unordered_map<const std::vector<std::string>*, uint32_t> ByList;
  uint32_t LastSlot = 0;  // the list set last, which the next cell most likely gets too
};

}  // namespace nastro::ui
