/*
 * Draws printed text and screen state into a shared picture of 4-bit attributes. Screen is used
 * only by the program thread: it turns printed bytes into glyph cells, moves the text cursor and
 * scrolls the text view, and writes every pixel through Picture. Picture lets a frame builder read
 * alongside and uses a flag handshake so a screen switch never overlaps a read. Printing, clearing
 * and restoring then bump the picture's version.
 */
#include "platform/screens/screen.h"

#include <thread>

#include "platform/screens/glyphs.h"

namespace platform {

const std::array<Rgb, kPaletteEntries>& default_palette() {
  static constexpr std::array<Rgb, kPaletteEntries> colours = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return colours;
}

// ---------------------------------------------------------------- Picture

Picture::Picture() {
  for (auto& p : pixels_) p.store(0, std::memory_order_relaxed);
  for (int i = 0; i < kPaletteEntries; ++i)
    palette_[i].store(default_palette()[i], std::memory_order_relaxed);
}

void Picture::switch_to(ScreenMode mode) {
  // This pairs with try_begin_read: each side sets its own flag before reading the other's, using
  // sequentially consistent operations, so at least one sees the other and a switch never overlaps
  // a frame read.
  switching_.store(true);
  while (reading_.load()) std::this_thread::yield();
  for (auto& p : pixels_) p.store(0, std::memory_order_relaxed);
  for (int i = 0; i < kPaletteEntries; ++i)
    palette_[i].store(default_palette()[i], std::memory_order_relaxed);
  // The height is published before the mode, so a reader that acquires the new mode also sees the
  // new height.
  height_.store(mode == ScreenMode::graphics ? kGraphicsPictureHeight : kTextPictureHeight,
                std::memory_order_release);
  mode_.store(mode, std::memory_order_release);
  changed();
  switching_.store(false);
}

bool Picture::try_begin_read() {
  reading_.store(true);
  if (switching_.load()) {
    reading_.store(false);
    return false;
  }
  return true;
}

void Picture::end_read() { reading_.store(false); }

// ---------------------------------------------------------------- Screen

Screen::Screen() { reset_state(); }

void Screen::reset_state() {
  row_ = column_ = 1;
  line_end_pending_ = false;
  foreground_ = graphics() ? 15 : 7;
  background_ = 0;
  view_top_ = 1;
  // The last screen row stays outside the text view; set_cursor still accepts it, and end_line
  // from there scrolls the view.
  view_bottom_ = rows() - 1;
  graphics_ = GraphicsState{};
}

void Screen::select(ScreenMode mode) {
  if (mode == mode_) return;
  // mode_ must change before reset_state, because rows() and the default foreground read it.
  mode_ = mode;
  picture_.switch_to(mode);
  reset_state();
}

void Screen::clear() {
  fill_rows(1, rows(), background_);
  row_ = column_ = 1;
  line_end_pending_ = false;
  // The graphics cursor returns to the centre pixel, kept in user coordinates.
  graphics_.cursor_x = graphics_.user_x(kPictureWidth / 2);
  graphics_.cursor_y = graphics_.user_y(kGraphicsPictureHeight / 2);
  picture_.changed();
}

bool Screen::set_cursor(std::optional<std::int64_t> row, std::optional<std::int64_t> column) {
  // On the text screen with view 1..24, rows 1 to 25 pass and rows 0 and 26 fail.
  if (row && !((*row >= view_top_ && *row <= view_bottom_) || *row == rows())) return false;
  if (column && (*column < 1 || *column > kColumns)) return false;
  if (row) row_ = static_cast<int>(*row);
  if (column) column_ = static_cast<int>(*column);
  line_end_pending_ = false;
  return true;
}

bool Screen::set_foreground(std::int64_t colour) {
  const std::int64_t limit = graphics() ? 15 : 31;
  if (colour < 0 || colour > limit) return false;
  foreground_ = static_cast<int>(colour);
  return true;
}

void Screen::set_view(int top, int bottom) {
  view_top_ = top;
  view_bottom_ = bottom;
}

void Screen::paint_cell(int row, int column, std::uint8_t code, int fg, int bg) {
  const Glyph& glyph = glyphs_8x16()[code];
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool ink = (glyph[dy] >> (7 - dx)) & 1;
      picture_.set_pixel(x0 + dx, y0 + dy, static_cast<std::uint8_t>(ink ? fg : bg));
    }
  }
}

void Screen::invert_cell(int row, int column, int colour) {
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      // set_pixel keeps only the low four bits, so a colour above 15 flips only those bits.
      picture_.set_pixel(x0 + dx, y0 + dy,
                         static_cast<std::uint8_t>(picture_.pixel(x0 + dx, y0 + dy) ^ colour));
    }
  }
  picture_.changed();
}

std::vector<std::uint8_t> Screen::snapshot() const {
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(kPictureWidth) * pixel_height());
  for (int y = 0; y < pixel_height(); ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      copy[static_cast<std::size_t>(y) * kPictureWidth + x] = picture_.pixel(x, y);
  return copy;
}

void Screen::restore(const std::vector<std::uint8_t>& pixels) {
  // Only rows present in both are restored: a 480-row graphics snapshot gives 400 rows on the text
  // screen.
  const int height = std::min<int>(pixel_height(), static_cast<int>(pixels.size() / kPictureWidth));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture_.set_pixel(x, y, pixels[static_cast<std::size_t>(y) * kPictureWidth + x]);
  picture_.changed();
}

void Screen::fill_rows(int first_row, int last_row, int colour) {
  for (int y = (first_row - 1) * kCellHeight; y < last_row * kCellHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) picture_.set_pixel(x, y, static_cast<std::uint8_t>(colour));
}

void Screen::scroll_view() {
  // With view 1..24 this copies pixel rows 16..383 up to 0..367; row 24 is then cleared to the
  // background.
  for (int y = view_top_ * kCellHeight; y < view_bottom_ * kCellHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) picture_.set_pixel(x, y - kCellHeight, picture_.pixel(x, y));
  fill_rows(view_bottom_, view_bottom_, background_);
}

void Screen::end_line() {
  line_end_pending_ = false;
  column_ = 1;
  if (row_ + 1 > view_bottom_) {
    scroll_view();
    row_ = view_bottom_;
  } else {
    ++row_;
  }
}

void Screen::put_byte(std::uint8_t code) {
  paint_cell(row_, column_, code, foreground_ & 15, background_ & 15);
}

void Screen::print_text(std::string_view text, bool line_end) {
  // A line end left pending by a byte in column 80 is done before any new byte. Empty text with
  // line_end completes only that pending line end.
  if (line_end_pending_) {
    if (!text.empty()) {
      end_line();
    } else if (line_end) {
      end_line();
      picture_.changed();
      return;
    }
  }
  bool wrapped_at_last_byte = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    wrapped_at_last_byte = false;
    if (code == 13 || code == 10) {
      end_line();
      continue;
    }
    if (code == 7) {
      if (bell_) bell_();
      continue;
    }
    put_byte(code);
    if (column_ < kColumns) {
      ++column_;
    } else if (i + 1 < text.size() || line_end) {
      end_line();
      wrapped_at_last_byte = true;
    } else {
      line_end_pending_ = true;
    }
  }
  // Eighty bytes printed with line_end already wrapped at the last byte, so skipping here avoids
  // leaving a blank row.
  if (line_end && !wrapped_at_last_byte) end_line();
  picture_.changed();
}

void Screen::wrap_if_no_room(std::string_view text) {
  // At column 75 a 7-byte text needs 74 + 7 = 81 columns, so it starts on a new line. At column 1
  // a longer text is left to wrap by itself.
  if (!line_end_pending_ && column_ != 1 && column_ - 1 + static_cast<std::int64_t>(text.size()) > kColumns) {
    end_line();
    picture_.changed();
  }
}

namespace {

// A carriage return and then count blanks, made as one text of blanks whose
// first byte becomes the return (a concatenation here draws a false overlap
// warning from GCC 12 at -O3).
Text return_then_blanks(std::int64_t count) {
  Text text = text_of_blanks(count + 1);
  text.front() = '\r';
  return text;
}

}  // namespace

Text Screen::tab_to_column(std::int64_t n) const {
  // For example, n = 85 gives 5, and n = 160 gives 0 and then 1.
  if (n > kColumns) n %= kColumns;
  if (n < 1) n = 1;
  // When the cursor is past n, printing the return goes to column 1 of the next line, and n - 1
  // blanks then reach column n.
  if (column_ <= n) return text_of_blanks(n - column_);
  return return_then_blanks(n - 1);
}

Text Screen::blanks_for_print(std::int64_t n) const {
  if (n < 0) n = 0;
  n %= kColumns;
  // left counts cells from the cursor to column 80 inclusive. At column 78, n = 5 exceeds left =
  // 3, which gives a return and 2 blanks.
  const std::int64_t left = kColumns + 1 - column_;
  if (n > left) return return_then_blanks(n - left);
  return text_of_blanks(n);
}

}  // namespace platform
