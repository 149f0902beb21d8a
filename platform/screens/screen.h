// The two screens the program shows: the 80 x 25 text screen and the
// 640 x 480 graphics screen with its 80 x 30 text grid. Both are kept as one
// picture of 4-bit attributes (640 x 400 or 640 x 480) shown through a
// 16-entry palette, so text printed on either screen is painted as glyphs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/values/texts.h"

namespace platform {

// The screens' geometry: character cells of 8 x 16 pixels, 80 to a row,
// 25 rows on the text screen and 30 on the graphics screen.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kPictureWidth = kColumns * kCellWidth;                 // 640
inline constexpr int kTextPictureHeight = kTextRows * kCellHeight;          // 400
inline constexpr int kGraphicsPictureHeight = kGraphicsRows * kCellHeight;  // 480
inline constexpr int kMaxPictureHeight = kGraphicsPictureHeight;
inline constexpr int kPaletteEntries = 16;

enum class ScreenMode : int { text = 0, graphics = 12 };

using Rgb = std::uint32_t;  // 0xRRGGBB
const std::array<Rgb, kPaletteEntries>& default_palette();

// The picture that the program thread draws into and the housekeeping thread
// turns into frames. Every pixel and palette entry is an atomic, read and
// written relaxed: a frame may show a drawing half done, never a torn word.
class Picture {
 public:
  Picture();

  int height() const { return height_.load(std::memory_order_acquire); }
  ScreenMode mode() const { return mode_.load(std::memory_order_acquire); }

  std::uint8_t pixel(int x, int y) const { return pixels_[index(x, y)].load(std::memory_order_relaxed); }
  void set_pixel(int x, int y, std::uint8_t attribute) {
    pixels_[index(x, y)].store(attribute & 15, std::memory_order_relaxed);
  }
  Rgb palette(int attribute) const { return palette_[attribute & 15].load(std::memory_order_relaxed); }
  void set_palette(int attribute, Rgb colour) {
    palette_[attribute & 15].store(colour, std::memory_order_relaxed);
  }

  // Counts changes; the frame builder compares it with the count it last showed.
  void changed() { version_.fetch_add(1, std::memory_order_release); }
  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

  // Replaces the screen: waits until no frame is being built from the picture.
  void switch_to(ScreenMode mode);

  // Frame builder side: brackets one read of the picture. try_begin_read
  // fails while a switch of screen is under way.
  bool try_begin_read();
  void end_read();

 private:
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y) * kPictureWidth + x; }

  std::array<std::atomic<std::uint8_t>, kPictureWidth * kMaxPictureHeight> pixels_;
  std::array<std::atomic<Rgb>, kPaletteEntries> palette_;
  std::atomic<int> height_{kTextPictureHeight};
  std::atomic<ScreenMode> mode_{ScreenMode::text};
  std::atomic<std::uint64_t> version_{1};
  std::atomic<bool> switching_{false};
  std::atomic<bool> reading_{false};
};

// The coordinate window: a linear map of user coordinates to pixels.
struct WorldWindow {
  float scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
};

// The drawing state of the graphics screen.
struct GraphicsState {
  int drawing_colour = 15;
  // The graphics cursor, in user coordinates; it starts at the centre pixel.
  float cursor_x = kPictureWidth / 2, cursor_y = kGraphicsPictureHeight / 2;
  std::optional<WorldWindow> window;

  // A user coordinate as a pixel position before rounding (single
  // precision, the product rounded before the offset is added), and back.
  float pixel_x(float x) const { return window ? window->scale_x * x + window->offset_x : x; }
  float pixel_y(float y) const { return window ? window->scale_y * y + window->offset_y : y; }
  float user_x(float px) const { return window ? (px - window->offset_x) / window->scale_x : px; }
  float user_y(float py) const { return window ? (py - window->offset_y) / window->scale_y : py; }
};

// One screen as the program thread sees it: the picture plus the cursor,
// colours, text view and drawing state. Program thread only.
class Screen {
 public:
  Screen();

  Picture& picture() { return picture_; }
  const Picture& picture() const { return picture_; }
  ScreenMode mode() const { return mode_; }
  bool graphics() const { return mode_ == ScreenMode::graphics; }
  int rows() const { return graphics() ? kGraphicsRows : kTextRows; }
  int pixel_height() const { return rows() * kCellHeight; }

  // Selecting the other screen gives it in its start state; the active one, nothing.
  void select(ScreenMode mode);
  void clear();

  int row() const { return row_; }
  int column() const { return column_; }
  bool line_end_pending() const { return line_end_pending_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int view_top() const { return view_top_; }
  int view_bottom() const { return view_bottom_; }

  // False, with nothing moved, when the row or column is out of range.
  bool set_cursor(std::optional<std::int64_t> row, std::optional<std::int64_t> column);
  // False when the colour is out of range for the screen.
  bool set_foreground(std::int64_t colour);
  // Narrows the text view to the given rows (end of program).
  void set_view(int top, int bottom);

  void print_text(std::string_view text, bool line_end);
  void wrap_if_no_room(std::string_view text);
  void end_line();
  // The runtime raises kOutOfMemory for a count out of range (and gives the
  // empty text): these only lay out.
  Text tab_to_column(std::int64_t n) const;
  Text blanks_for_print(std::int64_t n) const;

  // Paints one character cell: glyph pixels in fg, the rest in bg.
  void paint_cell(int row, int column, std::uint8_t code, int fg, int bg);
  // Combines every pixel of a cell with a colour by exclusive-or.
  void invert_cell(int row, int column, int colour);

  // A copy of every pixel, and putting it back.
  std::vector<std::uint8_t> snapshot() const;
  void restore(const std::vector<std::uint8_t>& pixels);

  // Cursor and pending line end, as the entry editor remembers them.
  struct TextPosition {
    int row, column;
    bool line_end_pending;
  };
  TextPosition text_position() const { return {row_, column_, line_end_pending_}; }
  void set_text_position(TextPosition p) {
    row_ = p.row;
    column_ = p.column;
    line_end_pending_ = p.line_end_pending;
  }

  GraphicsState& graphics_state() { return graphics_; }
  const GraphicsState& graphics_state() const { return graphics_; }

  // Called for byte 7 in printed text; the runtime makes it wait kBellMs.
  void set_bell(std::function<void()> bell) { bell_ = std::move(bell); }

 private:
  void reset_state();
  void put_byte(std::uint8_t code);
  void scroll_view();
  void fill_rows(int first_row, int last_row, int colour);

  Picture picture_;
  ScreenMode mode_ = ScreenMode::text;
  int row_ = 1, column_ = 1;
  bool line_end_pending_ = false;
  int foreground_ = 7, background_ = 0;
  int view_top_ = 1, view_bottom_ = kTextRows - 1;
  GraphicsState graphics_;
  std::function<void()> bell_;
};

}  // namespace platform
