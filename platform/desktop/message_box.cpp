/*
 * Lays out a message box on the character grid, paints it into pixels and maps keys and clicks to
 * answers; BoxHandOver passes one box between threads through a single atomic state. The asker
 * publishes as posted, the main thread moves it to taken while copying and then to shown, an
 * answer moves it to yes or no, and the asker sets it back to idle. The asker may withdraw only
 * from posted or shown.
 */
#include "platform/desktop/message_box.h"

#include <algorithm>

#include "platform/screens/glyphs.h"
#include "platform/screens/screen.h"

namespace platform::desktop {
namespace {

constexpr int kMargin = 2;       // blank cells left and right of the text
constexpr int kButtonWidth = 8;  // cells
constexpr int kButtonGap = 2;    // cells between two buttons
constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGrey = 0xFFAAAAAAu, kBlue = 0xFF0000AAu;

// Text ending in '\n' yields a trailing empty line: "a\n" gives "a" and "", and empty text gives
// one empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

BoxView::BoxView(const BoxContent& content, int screen_height) : yes_no_(content.yes_no) {
  const int screen_rows = screen_height / kCellHeight;
  const int widest_text = kColumns - 2 * kMargin;
  std::vector<std::string_view> lines = split_lines(content.text);
  // Title bar, blank, the lines, blank, buttons, blank.
  const int most_lines = screen_rows - 5;
  if (static_cast<int>(lines.size()) > most_lines) lines.resize(most_lines);

  const int button_count = yes_no_ ? 2 : 1;
  const int buttons_width = button_count * kButtonWidth + (button_count - 1) * kButtonGap;
  // Inner width is the widest of the buttons, the title and the lines, capped at the grid; longer
  // lines are clipped by put. Yes and No need 2 * 8 + 2 = 18 cells.
  int inner = std::max<int>(buttons_width, static_cast<int>(content.title.size()));
  for (const auto line : lines) inner = std::max<int>(inner, static_cast<int>(line.size()));
  inner = std::min(inner, widest_text);
  columns_ = inner + 2 * kMargin;
  const int row_count = static_cast<int>(lines.size()) + 5;
  column_ = (kColumns - columns_) / 2;
  // Rows: title, blank, lines, blank, buttons, blank, so n lines give n + 5 rows and the buttons
  // sit second from the bottom.
  row_ = std::max(0, (screen_rows - row_count) / 2);
  button_row_ = row_count - 2;

  rows_.assign(row_count, std::vector<Cell>(columns_, Cell{' ', kBlack, kGrey}));
  auto put = [&](int row, int column, std::string_view text, std::uint32_t fg, std::uint32_t bg) {
    // Text is clipped at the box's right edge; rows are not checked.
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i)
      rows_[row][column + i] = Cell{static_cast<unsigned char>(text[i]), fg, bg};
  };
  // The whole title row turns blue first, then the title starts one cell in and stops one cell
  // short of the right edge.
  put(0, 0, std::string(columns_, ' '), kWhite, kBlue);
  put(0, 1, content.title.substr(0, columns_ - 2), kWhite, kBlue);
  for (std::size_t i = 0; i < lines.size(); ++i)
    put(2 + static_cast<int>(i), kMargin, lines[i], kBlack, kGrey);

  // The button group is centred; each label string is exactly kButtonWidth cells.
  int x = (columns_ - buttons_width) / 2;
  if (yes_no_) {
    buttons_.push_back({x, kButtonWidth, BoxAnswer::yes});
    buttons_.push_back({x + kButtonWidth + kButtonGap, kButtonWidth, BoxAnswer::no});
    put(button_row_, buttons_[0].column, "  Yes   ", kBlack, kWhite);
    put(button_row_, buttons_[1].column, "   No   ", kBlack, kWhite);
  } else {
    buttons_.push_back({x, kButtonWidth, BoxAnswer::yes});
    put(button_row_, x, "   OK   ", kBlack, kWhite);
  }
  // Painted once here; the pixels stay valid for the life of this view.
  paint();
}

void BoxView::paint() {
  const auto& glyphs = glyphs_8x16();
  const int w = width();
  pixels_.assign(static_cast<std::size_t>(w) * height(), kGrey);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& cell = rows_[r][c];
      const Glyph& glyph = glyphs[cell.code];
      for (int gy = 0; gy < kCellHeight; ++gy) {
        // Glyph rows are bytes with the leftmost pixel in bit 7, hence the mask 0x80 >> gx.
        std::uint32_t* out = &pixels_[(r * kCellHeight + gy) * w + c * kCellWidth];
        for (int gx = 0; gx < kCellWidth; ++gx)
          out[gx] = (glyph[gy] & (0x80 >> gx)) ? cell.foreground : cell.background;
      }
    }
  }
}

BoxAnswer BoxView::key(unsigned char character) const {
  // Enter answers yes in both kinds of box, so it is OK in a box with one button.
  if (character == 13) return BoxAnswer::yes;
  if (yes_no_) {
    if (character == 'y' || character == 'Y') return BoxAnswer::yes;
    // Escape (27) answers No only in a Yes/No box; an OK box ignores it.
    if (character == 'n' || character == 'N' || character == 27) return BoxAnswer::no;
  } else if (character == 'o' || character == 'O') {
    return BoxAnswer::yes;
  }
  return BoxAnswer::none;
}

BoxAnswer BoxView::click(int x, int y) const {
  if (x < left() || y < top()) return BoxAnswer::none;
  // Clicks right of or below the box give a column or row that matches no button, so they answer
  // none.
  const int column = (x - left()) / kCellWidth, row = (y - top()) / kCellHeight;
  if (row != button_row_) return BoxAnswer::none;
  for (const Button& b : buttons_) {
    if (column >= b.column && column < b.column + b.width) return b.answer;
  }
  return BoxAnswer::none;
}

// ---------------------------------------------------------------- hand-over

bool BoxHandOver::ask(const BoxContent& content, const std::function<bool()>& give_up,
                      const std::function<void(int)>& sleep) {
  content_ = content;
  // content_ is written before this release store, so take's acquire sees it in full.
  state_.store(kPosted, std::memory_order_release);
  for (;;) {
    int state = state_.load(std::memory_order_acquire);
    if (state == kAnsweredYes || state == kAnsweredNo) {
      // Once answered, only the asker touches the state, so a relaxed store suffices.
      state_.store(kIdle, std::memory_order_relaxed);
      return state == kAnsweredYes;
    }
    // Giving up withdraws the box, unless the main thread is copying it just
    // now; then wait for that to finish.
    if (give_up() && (state == kPosted || state == kShown) &&
        state_.compare_exchange_strong(state, kIdle, std::memory_order_acq_rel)) {
      return false;
    }
    // While the main thread is copying, the wait is only brief, so it retries without a pause.
    sleep(state == kTaken ? 0 : 5);
  }
}

std::optional<BoxContent> BoxHandOver::take() {
  int state = kPosted;
  // Only a posted box is taken; taken blocks withdrawal while content_ is copied.
  if (!state_.compare_exchange_strong(state, kTaken, std::memory_order_acq_rel)) return std::nullopt;
  BoxContent copy = content_;
  state_.store(kShown, std::memory_order_release);
  return copy;
}

void BoxHandOver::answer(bool yes) {
  int state = kShown;
  // An answer counts only while the box is shown; if the asker already withdrew, the
  // compare-exchange fails and the answer is dropped.
  state_.compare_exchange_strong(state, yes ? kAnsweredYes : kAnsweredNo, std::memory_order_acq_rel);
}

}  // namespace platform::desktop
