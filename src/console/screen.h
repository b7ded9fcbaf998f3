#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quintaro {

// One cell of the PC text screen: a code page 437 character and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink).
struct cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const cell&, const cell&) = default;
};

// The cursor's shape: a line under the character, as the PC shows it at
// first, or a block over the whole cell.
enum class cursorshape : std::uint8_t { line, block };

// A run of cells on one row, in screen coordinates.
struct screenspan {
  int row = 0;
  int col = 0;
  int length = 0;
  friend bool operator==(const screenspan&, const screenspan&) = default;
};

// The 25 by 80 text screen as the program sees it.
class screen {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;

  cursorshape shape() const noexcept { return shape_; }
  void setshape(cursorshape s) noexcept { shape_ = s; }
  // The active field's cells, which a display may mark; none without one.
  const std::optional<screenspan>& marked() const noexcept { return marked_; }
  void setmarked(std::optional<screenspan> s) noexcept { marked_ = s; }

  cell& at(int row, int col) { return cells_[row * cols + col]; }
  const cell& at(int row, int col) const { return cells_[row * cols + col]; }

 private:
  std::array<cell, rows * cols> cells_{};
  cursorshape shape_ = cursorshape::line;
  std::optional<screenspan> marked_;
};

// Where the cursor stands, in screen coordinates.
struct screenpos {
  int row = 0;
  int col = 0;
  friend bool operator==(const screenpos&, const screenpos&) = default;
};

}  // namespace quintaro
