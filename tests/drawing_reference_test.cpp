// Drawings compared pixel for pixel with references worked out apart from
// the program by tools/drawing_model.py (kept in tests/data): a table of
// small drawings that reach the rules the program's own pictures do not, the
// mirror blank as the user meets it, the captured Couder picture, and the
// whole error graph of a few mirrors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/steps.h"
#include "platform/drawing/graphics.h"
#include "tests/fixture.h"
#include "tests/session_fixture.h"

namespace {

using platform::Screen;
using platform::ScreenMode;
using platform::graphics::kHeight;
using platform::graphics::kWidth;
using testing_support::ProgramSession;
using testing_support::prompt;

std::string data_path(const std::string& name) { return std::string(FOUCAULT_TEST_DATA) + "/" + name; }

// A whole screen of attributes.
using Attributes = std::vector<std::uint8_t>;

// Reads a picture ("picture LEFT TOP WIDTH HEIGHT" and its hexadecimal rows,
// "=" repeating the row above) or "expect none" onto a cleared screen.
Attributes read_picture(std::istream& in, const std::string& first_line) {
  Attributes screen(static_cast<std::size_t>(kWidth) * kHeight, 0);
  if (first_line == "expect none") return screen;
  std::istringstream header(first_line);
  std::string word;
  int left = 0, top = 0, width = 0, height = 0;
  header >> word >> left >> top >> width >> height;
  EXPECT_EQ(word, "picture");
  std::string row, previous;
  for (int y = top; y < top + height; ++y) {
    std::getline(in, row);
    if (row == "=") row = previous;
    EXPECT_EQ(row.size(), static_cast<std::size_t>(width)) << "row " << y;
    for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
      screen[static_cast<std::size_t>(y) * kWidth + left + x] =
          static_cast<std::uint8_t>(std::stoi(row.substr(static_cast<std::size_t>(x), 1), nullptr, 16));
    previous = row;
  }
  return screen;
}

// A picture kept as its lines in a cases file.
Attributes picture_of(const std::string& lines) {
  std::istringstream in(lines);
  std::string first;
  std::getline(in, first);
  return read_picture(in, first);
}

Attributes read_picture_file(const std::string& name) {
  std::ifstream in(data_path(name));
  EXPECT_TRUE(in) << data_path(name);
  std::string first;
  std::getline(in, first);
  return read_picture(in, first);
}

// Compares a screen with its reference; lists the first pixels that differ
// and how many do.
::testing::AssertionResult SamePixels(const Attributes& shown, const Attributes& expected) {
  std::ostringstream differences;
  int count = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (shown[i] == expected[i]) continue;
    if (++count <= 12)
      differences << "\n  (" << i % kWidth << ", " << i / kWidth << "): " << int{shown[i]} << " instead of "
                  << int{expected[i]};
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ" << differences.str();
}

Attributes attributes_of(const platform::Picture& picture) {
  Attributes a(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) a[static_cast<std::size_t>(y) * kWidth + x] = picture.pixel(x, y);
  return a;
}

// ---------------------------------------------------------------- small drawings

std::optional<float> optional_number(const std::string& word) {
  if (word == "-") return std::nullopt;
  return std::stof(word);
}

// Runs one operation line of the cases file on the screen.
void run_operation(Screen& screen, const std::string& line) {
  namespace g = platform::graphics;
  std::istringstream in(line);
  std::string op;
  in >> op;
  const auto number = [&in] {
    std::string word;
    in >> word;
    return std::stof(word);
  };
  if (op == "commands") {
    g::draw_commands(screen, line.substr(op.size() + 1));
  } else if (op == "window") {
    const float x1 = number(), y1 = number(), x2 = number(), y2 = number();
    g::set_world_window(screen, {x1, y1}, {x2, y2}, number() != 0);
  } else if (op == "point") {
    const float x = number(), y = number();
    g::plot_point(screen, {x, y}, static_cast<std::int64_t>(number()));
  } else if (op == "line" || op == "box" || op == "fbox") {
    const float x1 = number(), y1 = number(), x2 = number(), y2 = number();
    platform::LineStyle style{.colour = static_cast<std::int64_t>(number())};
    if (op == "line") style.pattern = static_cast<std::uint16_t>(number());
    if (op == "box") style.shape = platform::LineShape::box;
    if (op == "fbox") style.shape = platform::LineShape::filled_box;
    g::draw_line(screen, {x1, y1}, {x2, y2}, style);
  } else if (op == "arc") {
    const float x = number(), y = number(), r = number();
    platform::ArcOptions arc{.colour = static_cast<std::int64_t>(number())};
    std::string start, end, aspect;
    in >> start >> end >> aspect;
    arc.start = optional_number(start);
    arc.end = optional_number(end);
    arc.aspect = optional_number(aspect);
    g::draw_ellipse_arc(screen, {x, y}, r, arc);
  } else if (op == "fill") {
    const float x = number(), y = number();
    const auto fill = static_cast<std::int64_t>(number());
    g::flood_fill(screen, {x, y}, fill, static_cast<std::int64_t>(number()));
  } else if (op == "tile") {
    const float x = number(), y = number();
    const auto border = static_cast<std::int64_t>(number());
    std::string tile;
    for (int byte; in >> byte;) tile += static_cast<char>(byte);
    g::flood_fill_tiled(screen, {x, y}, tile, border);
  } else {
    FAIL() << "unknown operation " << line;
  }
}

// A case's name as a test name: its words run together, each capitalised.
std::string test_name(const std::string& words) {
  std::string name;
  bool upper = true;
  for (const char ch : words) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

struct DrawingCase {
  std::string name;
  std::vector<std::string> operations;
  std::string picture;  // the expected picture's lines, as in the file
};
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

std::vector<DrawingCase> read_cases() {
  std::vector<DrawingCase> cases;
  std::ifstream in(data_path("drawing_cases.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("case ", 0) != 0) continue;
    DrawingCase c{line.substr(5), {}, {}};
    while (std::getline(in, line) && line != "expect none" && line.rfind("picture ", 0) != 0)
      c.operations.push_back(line);
    for (; in && line != "end"; std::getline(in, line)) c.picture += line + "\n";
    cases.push_back(std::move(c));
  }
  return cases;
}

class DrawingRules : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingRules, SetTheModelsPixels) {
  const DrawingCase& c = GetParam();
  Screen screen;
  screen.select(ScreenMode::graphics);
  for (const std::string& operation : c.operations) run_operation(screen, operation);
  EXPECT_EQ(platform::take_unsinked_error(), 0);
  EXPECT_TRUE(SamePixels(attributes_of(screen.picture()), picture_of(c.picture)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingRules, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return test_name(info.param.name); });

TEST(DrawingCasesFile, IsThere) { EXPECT_FALSE(read_cases().empty()) << data_path("drawing_cases.txt"); }

// ---------------------------------------------------------------- the program's pictures

// The screen at the diameter question: the mirror blank, and the question on
// text row 25 (pixel rows 384 to 399), which is read as text.
void expect_mirror_blank_screen(ProgramSession& p) {
  static const Attributes reference = read_picture_file("mirror_blank.txt");
  Attributes shown = attributes_of(p.session().runtime().picture());
  Attributes expected = reference;
  for (int y = 24 * 16; y < 25 * 16; ++y)
    for (int x = 0; x < kWidth; ++x) shown[static_cast<std::size_t>(y) * kWidth + x] = 0;
  EXPECT_TRUE(SamePixels(shown, expected));
  EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?");
  for (int attribute = 0; attribute < 16; ++attribute)
    EXPECT_EQ(p.session().palette(attribute), platform::default_palette()[attribute]) << attribute;
}

TEST(ProgramPictures, TheMirrorBlankOnTheFirstPassAndAfterChoiceFour) {
  ProgramSession p;
  ASSERT_TRUE(p.session().wait_idle());
  p.type(" ");
  {
    SCOPED_TRACE("first pass");
    expect_mirror_blank_screen(p);
  }
  for (const std::string& answer : testing_support::kWorkedExampleAnswers) p.answer(answer);
  p.answer("");  // the magnification, then the menu
  p.type("4");
  {
    SCOPED_TRACE("after choice 4");
    expect_mirror_blank_screen(p);
  }
}

TEST(ProgramPictures, TheCapturedCouderPictureByteForByte) {
  testing_support::StepSession p(
      [](platform::Runtime& rt, app::ProgramState& s) { app::prepare_couder_picture(rt, s); });
  ASSERT_TRUE(p.session().wait_idle());
  std::vector<std::uint8_t> bytes(sizeof p.state().couder_picture);
  std::memcpy(bytes.data(), p.state().couder_picture.data(), bytes.size());
  ASSERT_EQ(bytes.size(), 45756u);

  // The reference: the header's four bytes, then each pixel row's four planes.
  std::ifstream in(data_path("couder_picture.txt"));
  ASSERT_TRUE(in) << data_path("couder_picture.txt");
  std::vector<std::uint8_t> expected;
  for (std::string line; std::getline(in, line);)
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      expected.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
  ASSERT_EQ(expected.size(), bytes.size());

  // Differences told as pixels of the 301 x 301 picture.
  constexpr std::size_t kRowBytes = 38;
  std::ostringstream differences;
  int count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == expected[i]) continue;
    ++count;
    if (count > 12) continue;
    if (i < 4) {
      differences << "\n  header byte " << i;
      continue;
    }
    const std::size_t row = (i - 4) / (4 * kRowBytes), plane = (i - 4) / kRowBytes % 4;
    const std::size_t first = (i - 4) % kRowBytes * 8;
    for (int bit = 0; bit < 8; ++bit)
      if (((bytes[i] ^ expected[i]) >> (7 - bit)) & 1)
        differences << "\n  pixel (" << first + bit << ", " << row << "), plane " << plane;
  }
  EXPECT_EQ(count, 0) << "bytes differ" << differences.str();
}

// ---------------------------------------------------------------- the error graph

struct GraphCase {
  std::string name;
  testing_support::Mirror mirror;
  std::string picture;  // the expected picture's lines, as in the file
};
void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  std::vector<float> numbers;
  while (in >> word) numbers.push_back(std::stof(word));
  return numbers;
}

// Each graph: "graph NAME", "mirror DIAMETER FOCAL_LENGTH B MAGNIFICATION",
// "radii ...", "readings ...", then its picture and "end".
std::vector<GraphCase> read_graphs() {
  std::vector<GraphCase> graphs;
  std::ifstream in(data_path("error_graphs.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("graph ", 0) != 0) continue;
    GraphCase c{line.substr(6), {}, {}};
    std::getline(in, line);
    const std::vector<float> mirror = numbers_of(line);
    if (mirror.size() != 4) {
      ADD_FAILURE() << "graph " << c.name << ": no mirror line";
      break;
    }
    c.mirror.diameter = mirror[0];
    c.mirror.focal_length = mirror[1];
    c.mirror.b = mirror[2];
    c.mirror.y_scale = mirror[3];
    std::getline(in, line);
    c.mirror.radii = numbers_of(line);
    std::getline(in, line);
    c.mirror.readings = numbers_of(line);
    while (std::getline(in, line) && line != "end") c.picture += line + "\n";
    graphs.push_back(std::move(c));
  }
  return graphs;
}

class ErrorGraphPicture : public ::testing::TestWithParam<GraphCase> {};

// The graph as it stands while it waits for its key: the header, legend,
// labels and summary through the glyphs, the grid, the reference line, the
// axis and zone lines, the profile and the hatching, every pixel.
TEST_P(ErrorGraphPicture, IsTheModelsPixelForPixel) {
  const GraphCase& c = GetParam();
  app::ProgramState s = testing_support::state_of(c.mirror);
  auto session = testing_support::run_step(s, app::error_graph);
  ASSERT_TRUE(session->wait_idle());
  ASSERT_FALSE(session->box());
  EXPECT_TRUE(SamePixels(attributes_of(session->runtime().picture()), picture_of(c.picture)));
  session->type("k");
  EXPECT_TRUE(session->wait_ended());
}

INSTANTIATE_TEST_SUITE_P(Mirrors, ErrorGraphPicture, ::testing::ValuesIn(read_graphs()),
                         [](const auto& info) { return test_name(info.param.name); });

TEST(ErrorGraphsFile, IsThere) { EXPECT_FALSE(read_graphs().empty()) << data_path("error_graphs.txt"); }

}  // namespace
