#include "render/LayoutEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "render/FakeTextMeasurer.hpp"
#include "render/PangoText.hpp"
#include "render/WidgetTile.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using testing::FakeTextMeasurer;

constexpr double unbounded = std::numeric_limits<double>::infinity();

// With the fake measurer, a character of a 20 pt text is 10 pt wide and a line is 24 pt tall.
constexpr Font twenty{20};
constexpr double glyph = 10;
constexpr double line = 24;

const Color red = Color::rgb(0xFF, 0, 0);
const Color blue = Color::rgb(0, 0, 0xFF);

View text(std::string content) { return verbatimText(std::move(content)); }

/// Every box of the tree, parents before their children.
std::vector<const LayoutBox*> allBoxes(const LayoutBox& root) {
    std::vector<const LayoutBox*> found{&root};
    for (const LayoutBox& child : root.children) {
        for (const LayoutBox* box : allBoxes(child)) found.push_back(box);
    }
    return found;
}

/// The first box, parents first, whose view is of a kind.
template <class Kind>
const LayoutBox& firstBoxOf(const LayoutBox& root) {
    for (const LayoutBox* box : allBoxes(root)) {
        if (box->view->as<Kind>()) return *box;
    }
    ADD_FAILURE() << "no box of that kind";
    return root;
}

/// The box of the text that shows `shown`.
const LayoutBox& textBox(const LayoutBox& root, std::string_view shown) {
    for (const LayoutBox* box : allBoxes(root)) {
        if (box->text && box->text->text == shown) return *box;
    }
    ADD_FAILURE() << "no text box showing " << shown;
    return root;
}

/// The box reached from `root` by taking the children at `path` in turn.
const LayoutBox& boxAt(const LayoutBox& root, std::initializer_list<std::size_t> path) {
    const LayoutBox* box = &root;
    for (std::size_t index : path) {
        if (index >= box->children.size()) {
            ADD_FAILURE() << "no child " << index;
            return root;
        }
        box = &box->children[index];
    }
    return *box;
}

double bottomOf(const Rect& frame) { return frame.y + frame.height; }
double rightOf(const Rect& frame) { return frame.x + frame.width; }

/// Positions are sums of lengths, so a face's frames are compared with room for rounding.
constexpr double rounding = 1e-9;

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, rounding);
    EXPECT_NEAR(actual.y, expected.y, rounding);
    EXPECT_NEAR(actual.width, expected.width, rounding);
    EXPECT_NEAR(actual.height, expected.height, rounding);
}

class LayoutEngineTest : public ::testing::Test {
protected:
    /// Lays `view` out in `bounds` with black as the inherited colour, and checks that every box
    /// got exactly one node of the tree and a finite frame.
    LayoutBox lay(const View& view, Rect bounds) const {
        LayoutBox root = engine.layout(view, bounds, Color{});
        expectBoxPerNode(view, root);
        for (const LayoutBox* box : allBoxes(root)) {
            EXPECT_TRUE(std::isfinite(box->frame.x) && std::isfinite(box->frame.y) && std::isfinite(box->frame.width) &&
                        std::isfinite(box->frame.height));
        }
        return root;
    }

    static void expectBoxPerNode(const View& view, const LayoutBox& box) {
        EXPECT_EQ(box.view, &view);
        ASSERT_EQ(box.children.size(), view.children().size());
        for (std::size_t index = 0; index < box.children.size(); ++index) {
            expectBoxPerNode(view.children()[index], box.children[index]);
        }
    }

    /// Whether the placed text had to be cut, measured again with the very run it was placed with.
    bool truncated(const LayoutBox& box) const { return measurer.measure(box.text->text, box.text->run).truncated; }

    FakeTextMeasurer measurer;
    LayoutEngine engine{measurer};
};

// Stacks

TEST_F(LayoutEngineTest, EqualSpacersShareTheFreeLengthEqually) {
    const View view = hstack(VerticalAlignment::center, 0, {text("ab"), spacer(), text("abcd"), spacer()}).font(twenty);
    const LayoutBox root = lay(view, Rect{0, 0, 300, 50});
    const LayoutBox& stack = boxAt(root, {0});
    EXPECT_EQ(stack.frame, (Rect{0, 13, 300, line}));
    EXPECT_EQ(boxAt(stack, {0}).frame, (Rect{0, 13, 20, line}));
    EXPECT_EQ(boxAt(stack, {1}).frame, (Rect{20, 25, 120, 0}));
    EXPECT_EQ(boxAt(stack, {2}).frame, (Rect{140, 13, 40, line}));
    EXPECT_EQ(boxAt(stack, {3}).frame, (Rect{180, 25, 120, 0}));
}

TEST_F(LayoutEngineTest, OffersSpaceToTheLeastFlexibleChildFirst) {
    // In tree order the spacer would be offered a third of 300 and keep it; by flexibility the
    // fixed frame takes its 100, the text its 60, and the spacer all that is left.
    const View view =
        hstack(VerticalAlignment::center, 0, {spacer(), text("abcdef"), colorView(red).frame(100, std::nullopt)})
            .font(twenty);
    const LayoutBox stack = boxAt(lay(view, Rect{0, 0, 300, 50}), {0});
    EXPECT_EQ(stack.frame, (Rect{0, 0, 300, 50}));
    EXPECT_EQ(boxAt(stack, {0}).frame, (Rect{0, 25, 140, 0}));
    EXPECT_EQ(boxAt(stack, {1}).frame, (Rect{140, 13, 60, line}));
    EXPECT_EQ(boxAt(stack, {2}).frame, (Rect{200, 0, 100, 50}));
}

TEST_F(LayoutEngineTest, SpacersYieldToTextsThatFit) {
    // Shared out by children left, the 180-point text would be offered 150 and cut; spacers take
    // only what the others leave, so it keeps its natural width. Two texts still share evenly.
    const View beside = hstack(VerticalAlignment::center, 0, {text(std::string(18, 'a')), spacer()}).font(twenty);
    const LayoutBox row = boxAt(lay(beside, Rect{0, 0, 300, 50}), {0});
    EXPECT_EQ(boxAt(row, {0}).frame.width, 180);
    EXPECT_FALSE(truncated(boxAt(row, {0})));
    EXPECT_EQ(boxAt(row, {1}).frame.width, 120);

    const View between = hstack(VerticalAlignment::center, 0,
                                {spacer(), text(std::string(20, 'a')), text(std::string(20, 'b')), spacer()})
                             .font(twenty);
    const LayoutBox shared = boxAt(lay(between, Rect{0, 0, 300, 50}), {0});
    EXPECT_EQ(boxAt(shared, {1}).frame.width, 150);
    EXPECT_EQ(boxAt(shared, {2}).frame.width, 150);
    EXPECT_EQ(boxAt(shared, {0}).frame.width, 0);

    // What a spacer must keep is held back from the others, so the row does not overflow.
    const View squeezed =
        hstack(VerticalAlignment::center, 0, {text(std::string(30, 'a')).lineLimit(1), spacer(30)}).font(twenty);
    const LayoutBox tight = boxAt(lay(squeezed, Rect{0, 0, 300, 50}), {0});
    EXPECT_EQ(tight.frame.width, 300);
    EXPECT_EQ(boxAt(tight, {0}).frame.width, 270);
    EXPECT_EQ(boxAt(tight, {1}).frame.width, 30);
}

TEST_F(LayoutEngineTest, InARowATruncatingTextYieldsToItsNeighbours) {
    // Shared out by flexibility, the 120-point count would be offered half of 200 and wrap; the
    // line-limited title gives way instead and is the one cut. Across a column nothing changes.
    const View row = hstack(VerticalAlignment::center, 0,
                            {text(std::string(30, 'a')).lineLimit(1), spacer(), text("123456789012")})
                         .font(twenty);
    const LayoutBox stack = boxAt(lay(row, Rect{0, 0, 200, 50}), {0});
    EXPECT_EQ(boxAt(stack, {2}).frame, (Rect{80, 13, 120, line}));
    EXPECT_EQ(boxAt(stack, {0}).frame, (Rect{0, 13, 80, line}));
    EXPECT_TRUE(truncated(boxAt(stack, {0, 0})));

    const View column = vstack(HorizontalAlignment::leading, 0,
                               {text(std::string(30, 'a')).lineLimit(1), text(std::string(30, 'b'))})
                            .font(twenty);
    const LayoutBox lines = boxAt(lay(column, Rect{0, 0, 200, 72}), {0});
    EXPECT_EQ(boxAt(lines, {0}).frame.height, line);
    EXPECT_EQ(boxAt(lines, {1}).frame.height, 2 * line);
}

TEST_F(LayoutEngineTest, SpacesAdjacentChildrenByTheGivenSpacingOrEightPoints) {
    struct Case {
        std::optional<double> spacing;
        double expected;
    };
    for (const Case c : {Case{4, 4}, Case{0, 0}, Case{std::nullopt, 8}}) {
        SCOPED_TRACE(c.expected);
        const View view = vstack(HorizontalAlignment::leading, c.spacing, {text("a"), text("b"), text("c")}).font(twenty);
        const LayoutBox stack = boxAt(lay(view, Rect{0, 0, 100, 200}), {0});
        EXPECT_DOUBLE_EQ(stack.frame.height, 3 * line + 2 * c.expected);
        for (std::size_t index = 1; index < 3; ++index) {
            EXPECT_DOUBLE_EQ(stack.children[index].frame.y, bottomOf(stack.children[index - 1].frame) + c.expected);
        }
    }
    const View row = hstack(VerticalAlignment::center, std::nullopt, {text("a"), text("b")}).font(twenty);
    EXPECT_EQ(engine.sizeThatFits(row, {}), (Size{2 * glyph + 8, line}));
}

TEST_F(LayoutEngineTest, FlattensJoiningContentIntoTheStackAndDropsEmptyViews) {
    const View view =
        vstack(HorizontalAlignment::leading, 10,
               {
                   text("A"),
                   group({text("B"), conditional(true, [] { return text("C"); }, [] { return text("X"); }), empty(),
                          forEach({text("D"), text("E")})}),
                   empty(),
                   text("F"),
               })
            .font(twenty);
    const LayoutBox root = lay(view, Rect{0, 0, 100, 400});
    const LayoutBox& stack = boxAt(root, {0});
    // Six texts, five gaps: the empty views take neither place nor spacing.
    EXPECT_DOUBLE_EQ(stack.frame.height, 6 * line + 5 * 10);
    const std::vector<std::string> order{"A", "B", "C", "D", "E", "F"};
    for (std::size_t index = 1; index < order.size(); ++index) {
        SCOPED_TRACE(order[index]);
        EXPECT_DOUBLE_EQ(textBox(root, order[index]).frame.y, bottomOf(textBox(root, order[index - 1]).frame) + 10);
    }

    // The joining content keeps its place in the tree, covering its own items.
    const LayoutBox& joined = boxAt(stack, {1});
    EXPECT_TRUE(joined.view->as<node::Group>());
    EXPECT_EQ(joined.frame, (Rect{stack.frame.x, textBox(root, "B").frame.y, glyph, 4 * line + 3 * 10}));
    EXPECT_EQ(boxAt(joined, {1}).frame, textBox(root, "C").frame);
    EXPECT_EQ(boxAt(joined, {2}).frame.size(), (Size{0, 0}));
    EXPECT_EQ(boxAt(stack, {2}).frame.size(), (Size{0, 0}));
}

TEST_F(LayoutEngineTest, LaysJoiningContentOutsideAStackOutAsAVerticalStack) {
    const View view = group({text("a"), text("bcd")}).font(twenty);
    EXPECT_EQ(engine.sizeThatFits(view, {}), (Size{3 * glyph, 2 * line + 8}));
    const LayoutBox root = lay(view, Rect{0, 0, 100, 100});
    EXPECT_DOUBLE_EQ(textBox(root, "a").frame.x, 45);  // centred over "bcd", which starts at 35
    EXPECT_EQ(engine.sizeThatFits(empty(), {100, 100}), (Size{0, 0}));
}

TEST_F(LayoutEngineTest, WhatOnlyAssistiveTechnologyReadsLaysOutAsItsContentWouldAlone) {
    // Each tree is laid out as it is and with its marked views told to assistive technology:
    // every text must stand where it stood.
    using Mark = std::function<View(View)>;
    const Mark label = [](View view) { return view.accessibilityLabel({verbatimPhrase("said")}); };
    const Mark element = [](View view) { return view.accessibilityElement(); };
    const Mark summary = [](View view) { return view.accessibilitySummary(verbatimPhrase("3 due")); };
    struct Case {
        const char* what;
        std::function<View(const Mark&)> tree;
        Mark mark;
    };
    const Case cases[] = {
        {"a group among a column's items keeps their spacing",
         [](const Mark& mark) {
             return vstack(HorizontalAlignment::leading, 4,
                           {text("head"), mark(group({text("a"), text("bb"), text("c")})), spacer(), text("foot")});
         },
         element},
        {"a truncating text in a row still yields to its neighbours",
         [](const Mark& mark) {
             return hstack(VerticalAlignment::center, 0,
                           {mark(text(std::string(30, 'a')).lineLimit(1)), spacer(), text("123456789012")});
         },
         label},
        {"a labelled element in a for-each of a row",
         [&](const Mark& mark) {
             return hstack(VerticalAlignment::center, 6,
                           {forEach({element(mark(text("one").padding(EdgeSet::all(), 10))),
                                     element(mark(text("two").padding(EdgeSet::all(), 10)))})});
         },
         label},
        {"a text alone under padding and a frame",
         [](const Mark& mark) { return mark(text("alone")).padding(EdgeSet::all(), 7).frame(150, 60); }, label},
        {"a whole face under a flexible frame",
         [](const Mark& mark) {
             return mark(vstack(HorizontalAlignment::leading, 5, {text("head"), spacer(), text("foot")}))
                 .frame(node::FlexibleFrame{.maxWidth = unbounded, .maxHeight = unbounded,
                                            .alignment = Alignment::topLeading()});
         },
         summary},
    };
    const Mark unmarked = [](View view) { return view; };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const View plain = each.tree(unmarked).font(twenty);
        const View marked = each.tree(each.mark).font(twenty);
        const LayoutBox plainRoot = lay(plain, Rect{0, 0, 200, 300});
        const LayoutBox markedRoot = lay(marked, Rect{0, 0, 200, 300});
        std::vector<std::pair<std::string, Rect>> plainTexts, markedTexts;
        for (const LayoutBox* box : allBoxes(plainRoot)) {
            if (box->text) plainTexts.emplace_back(box->text->text, box->frame);
        }
        for (const LayoutBox* box : allBoxes(markedRoot)) {
            if (box->text) markedTexts.emplace_back(box->text->text, box->frame);
        }
        EXPECT_EQ(markedTexts, plainTexts);
    }
}

TEST_F(LayoutEngineTest, AlignsChildrenAcrossTheStackAxis) {
    struct HorizontalCase {
        HorizontalAlignment alignment;
        double x;
    };
    // The stack is as wide as "abcd" (40) and sits centred in 100, from x = 30.
    for (const HorizontalCase c : {HorizontalCase{HorizontalAlignment::leading, 30},
                                   HorizontalCase{HorizontalAlignment::center, 40},
                                   HorizontalCase{HorizontalAlignment::trailing, 50}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const LayoutBox root = lay(vstack(c.alignment, 0, {text("abcd"), text("ab")}).font(twenty), Rect{0, 0, 100, 100});
        EXPECT_DOUBLE_EQ(textBox(root, "abcd").frame.x, 30);
        EXPECT_DOUBLE_EQ(textBox(root, "ab").frame.x, c.x);
    }
    struct VerticalCase {
        VerticalAlignment alignment;
        double y;
    };
    // The row is as tall as the 48 pt frame and sits centred in 100, from y = 26.
    for (const VerticalCase c : {VerticalCase{VerticalAlignment::top, 26}, VerticalCase{VerticalAlignment::center, 38},
                                 VerticalCase{VerticalAlignment::bottom, 50}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const View row = hstack(c.alignment, 0, {colorView(red).frame(10, 48), text("c")}).font(twenty);
        EXPECT_DOUBLE_EQ(textBox(lay(row, Rect{0, 0, 100, 100}), "c").frame.y, c.y);
    }
}

TEST_F(LayoutEngineTest, AsksForIdealSizesWhenTheStackAxisIsUnspecified) {
    const View column = vstack(HorizontalAlignment::center, 0, {text("abc"), spacer(5), colorView(red)}).font(twenty);
    // The colour takes the default 10 pt on the unspecified axis and the proposed width across.
    EXPECT_EQ(engine.sizeThatFits(column, {ProposedSize{200, std::nullopt}}), (Size{200, line + 5 + 10}));
    EXPECT_EQ(engine.sizeThatFits(column, {}), (Size{3 * glyph, line + 5 + 10}));
}

TEST_F(LayoutEngineTest, GrowsSpacersAlongTheirStackFromTheirMinimumLength) {
    const View row = hstack(VerticalAlignment::center, 0, {colorView(red).frame(280, 20), spacer(30)});
    const LayoutBox root = lay(row, Rect{0, 0, 300, 20});
    EXPECT_EQ(root.frame.width, 310);
    EXPECT_EQ(boxAt(root, {1}).frame.size(), (Size{30, 0}));

    // Outside any stack a spacer grows vertically.
    EXPECT_EQ(engine.sizeThatFits(spacer(5), {}), (Size{0, 5}));
    EXPECT_EQ(engine.sizeThatFits(spacer(5), {40, 50}), (Size{0, 50}));
    // A spacer wrapped in a modifier still grows along its stack.
    const View padded = hstack(VerticalAlignment::center, 0, {spacer().padding(EdgeSet::all(), 1), text("a")});
    EXPECT_EQ(engine.sizeThatFits(padded, {100, 100}).width, 100);
}

TEST_F(LayoutEngineTest, MeasuresFlexibilityWithInfiniteProposals) {
    EXPECT_EQ(engine.sizeThatFits(colorView(red), {unbounded, unbounded}), (Size{unbounded, unbounded}));
    const View row = hstack(VerticalAlignment::center, 0, {text("ab"), spacer()}).font(twenty);
    EXPECT_EQ(engine.sizeThatFits(row, {unbounded, 50}), (Size{unbounded, line}));
    EXPECT_EQ(engine.sizeThatFits(row, {0, 50}), (Size{0, line * 2}));
}

// Frames, padding and backgrounds

TEST_F(LayoutEngineTest, FixedFramesTakeTheirSizeAndAlignTheChild) {
    const LayoutBox both = lay(text("ab").font(twenty).frame(100, 50), Rect{0, 0, 300, 300});
    EXPECT_EQ(both.frame, (Rect{100, 125, 100, 50}));
    EXPECT_EQ(textBox(both, "ab").frame, (Rect{140, 138, 20, line}));

    // Without a height the frame takes the child's, and the child is proposed the parent's.
    const LayoutBox widthOnly =
        lay(text("ab").font(twenty).frame(100, std::nullopt, Alignment::topLeading()), Rect{0, 0, 300, 300});
    EXPECT_EQ(widthOnly.frame, (Rect{100, 138, 100, line}));
    EXPECT_EQ(textBox(widthOnly, "ab").frame, (Rect{100, 138, 20, line}));
    EXPECT_EQ(engine.sizeThatFits(colorView(red).frame(40, std::nullopt), {200, 60}), (Size{40, 60}));
    EXPECT_EQ(engine.sizeThatFits(colorView(red).frame(std::nullopt, 30), {}), (Size{10, 30}));
}

TEST_F(LayoutEngineTest, FlexibleFramesClampTheProposalAndTheirSize) {
    const Rect bounds{0, 0, 300, 100};
    const auto filling = [](node::FlexibleFrame frame) {
        frame.maxWidth = unbounded;
        return frame;
    };
    // An unbounded maximum takes all that is proposed; the other axis hugs the child.
    const LayoutBox filled = lay(text("ab").font(twenty).frame(filling({})), bounds);
    EXPECT_EQ(filled.frame, (Rect{0, 38, 300, line}));
    EXPECT_DOUBLE_EQ(textBox(filled, "ab").frame.x, 140);
    const LayoutBox leading = lay(text("ab").font(twenty).frame(filling({.alignment = Alignment::leading()})), bounds);
    EXPECT_DOUBLE_EQ(textBox(leading, "ab").frame.x, 0);
    EXPECT_EQ(engine.sizeThatFits(colorView(red).frame({.maxWidth = 120}), {300, 100}), (Size{120, 100}));

    // Without bounds a flexible frame hugs its child.
    EXPECT_EQ(engine.sizeThatFits(text("ab").font(twenty).frame(node::FlexibleFrame{}), {300, 100}), (Size{20, line}));

    // A minimum widens the frame, however little is proposed.
    EXPECT_EQ(engine.sizeThatFits(text("ab").font(twenty).frame({.minWidth = 100}), {300, 100}), (Size{100, line}));
    EXPECT_EQ(engine.sizeThatFits(text("ab").font(twenty).frame({.minWidth = 100}), {50, 100}), (Size{100, line}));
    const LayoutBox bottom = lay(text("ab").font(twenty).frame({.minHeight = 60,
                                                               .alignment = {HorizontalAlignment::trailing,
                                                                             VerticalAlignment::bottom}}),
                                 bounds);
    EXPECT_EQ(bottom.frame, (Rect{140, 20, 20, 60}));
    EXPECT_EQ(textBox(bottom, "ab").frame, (Rect{140, 56, 20, line}));

    // Asked for its ideal, the frame proposes and reports its ideal lengths.
    EXPECT_EQ(engine.sizeThatFits(colorView(red).frame({.idealWidth = 80, .idealHeight = 30}), {}), (Size{80, 30}));
    EXPECT_EQ(engine.sizeThatFits(colorView(red), {}), (Size{10, 10}));
    EXPECT_EQ(engine.sizeThatFits(text("ab").font(twenty).frame({.idealWidth = 80, .maxWidth = unbounded}), {}),
              (Size{80, line}));
    EXPECT_EQ(engine.sizeThatFits(text("ab").font(twenty).frame({.idealWidth = 80}), {}), (Size{20, line}));
    // An ideal is a proposal, so a text wraps in it.
    EXPECT_EQ(engine.sizeThatFits(text("ab cd").font(twenty).frame({.idealWidth = 30}), {}), (Size{20, 2 * line}));
}

TEST_F(LayoutEngineTest, PaddingThenBackgroundDiffersFromBackgroundThenPadding) {
    const Rect bounds{0, 0, 300, 300};
    const LayoutBox paddedFirst =
        lay(text("ab").font(twenty).padding(EdgeSet::all(), 10).background(colorView(red)), bounds);
    EXPECT_EQ(paddedFirst.frame, (Rect{130, 128, 40, 44}));
    EXPECT_EQ(boxAt(paddedFirst, {1}).frame, (Rect{130, 128, 40, 44}));
    EXPECT_EQ(textBox(paddedFirst, "ab").frame, (Rect{140, 138, 20, line}));

    const LayoutBox backedFirst =
        lay(text("ab").font(twenty).background(colorView(red)).padding(EdgeSet::all(), 10), bounds);
    EXPECT_EQ(backedFirst.frame, (Rect{130, 128, 40, 44}));
    EXPECT_EQ(boxAt(backedFirst, {0, 1}).frame, (Rect{140, 138, 20, line}));
    EXPECT_EQ(textBox(backedFirst, "ab").frame, (Rect{140, 138, 20, line}));
}

TEST_F(LayoutEngineTest, PadsOnlyTheGivenEdgesAndNeverProposesBelowZero) {
    const View padded = text("ab").font(twenty).padding(EdgeSet::onlyLeading(), 7).padding(EdgeSet::vertical(), 3);
    EXPECT_EQ(engine.sizeThatFits(padded, {}), (Size{27, line + 6}));
    EXPECT_DOUBLE_EQ(textBox(lay(padded, Rect{0, 0, 27, 30}), "ab").frame.x, 7);
    EXPECT_EQ(engine.sizeThatFits(colorView(red).padding(EdgeSet::all(), 10), {15, 100}), (Size{20, 100}));
}

TEST_F(LayoutEngineTest, SizesBackgroundsToTheViewTheyBackByTheirAlignment) {
    const View badge = text("ab").font(twenty).background(colorView(red).frame(8, 8), Alignment::topLeading());
    const LayoutBox root = lay(badge, Rect{0, 0, 20, line});
    EXPECT_EQ(boxAt(root, {1}).frame, (Rect{0, 0, 8, 8}));
}

TEST_F(LayoutEngineTest, GivesTheContainerBackgroundTheWholeAreaAndLaysTheContentOut) {
    const View face = text("ab")
                          .font(twenty)
                          .frame({.maxWidth = unbounded, .maxHeight = unbounded, .alignment = Alignment::topLeading()})
                          .containerBackground(colorView(red));
    const LayoutBox root = lay(face, Rect{16, 16, 332, 138});
    EXPECT_EQ(root.frame, (Rect{16, 16, 332, 138}));
    EXPECT_EQ(boxAt(root, {1}).frame, (Rect{16, 16, 332, 138}));
    EXPECT_EQ(textBox(root, "ab").frame, (Rect{16, 16, 20, line}));
}

// Leaves

TEST_F(LayoutEngineTest, SizesImagesByTheirPixelsOrTheirProposalWhenResizable) {
    const std::optional<Image> image = Image::load(std::string(KELDA_TEST_DATA) + "/../../resources/seal.png");
    ASSERT_TRUE(image);
    const View seal = resourceImage("seal.png", *image);
    const double pixels = image->width();
    ASSERT_GT(pixels, 20);
    EXPECT_EQ(engine.sizeThatFits(seal, {10, 10}), (Size{pixels, pixels}));
    EXPECT_EQ(engine.sizeThatFits(seal.resizable(), {16, 20}), (Size{16, 20}));
    EXPECT_EQ(engine.sizeThatFits(seal.resizable(), {ProposedSize{16, std::nullopt}}), (Size{16, pixels}));
    const LayoutBox root = lay(seal.resizable().frame(16, 16), Rect{0, 0, 16, 16});
    EXPECT_EQ(boxAt(root, {0, 0}).frame, (Rect{0, 0, 16, 16}));

    // A system image is a glyph box of the font in force.
    EXPECT_EQ(engine.sizeThatFits(systemImage("arrow.up").font(Font{10}), {}), (Size{8, 10}));
    EXPECT_EQ(engine.sizeThatFits(systemImage("arrow.up"), {}), (Size{0.8 * 17, 17}));
}

TEST_F(LayoutEngineTest, ShapesTakeTheWholeProposal) {
    EXPECT_EQ(engine.sizeThatFits(fill(Shape::circle(), red), {30, 40}), (Size{30, 40}));
    EXPECT_EQ(engine.sizeThatFits(strokeBorder(Shape::capsule(), red, 1), {ProposedSize{std::nullopt, 4}}), (Size{10, 4}));
}

// Text

TEST_F(LayoutEngineTest, WrapsTextAndCutsItAtTheLineLimit) {
    const std::string words = "one two three four five six";  // "one two" / "three four" / "five six" in 100
    struct Case {
        std::optional<int> lineLimit;
        int lines;
        bool cut;
    };
    for (const Case c : {Case{std::nullopt, 3, false}, Case{1, 1, true}, Case{2, 2, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(c.lineLimit.value_or(0));
        const View view = c.lineLimit ? text(words).lineLimit(*c.lineLimit).font(twenty) : text(words).font(twenty);
        const LayoutBox box = textBox(lay(view, Rect{0, 0, 100, 200}), words);
        EXPECT_DOUBLE_EQ(box.frame.height, c.lines * line);
        EXPECT_LE(box.frame.width, 100);
        EXPECT_EQ(box.text->run.wrapWidth, 100);
        EXPECT_EQ(truncated(box), c.cut);
    }
    // Proposed nothing or infinity, a text sets on one line.
    EXPECT_EQ(engine.sizeThatFits(text(words).font(twenty), {}), (Size{270, line}));
    EXPECT_EQ(engine.sizeThatFits(text(words).font(twenty), {unbounded, unbounded}), (Size{270, line}));
}

TEST_F(LayoutEngineTest, CutsATextTallerThanItsProposalToTheLinesThatFit) {
    const std::string words = "one two three four five six";
    const LayoutBox box = textBox(lay(text(words).font(twenty).frame(100, 50), Rect{0, 0, 100, 50}), words);
    EXPECT_EQ(box.text->run.maxLines, 2);
    EXPECT_DOUBLE_EQ(box.frame.height, 2 * line);
    EXPECT_TRUE(truncated(box));
    // At least one line shows, however little height there is.
    EXPECT_EQ(engine.sizeThatFits(text(words).font(twenty), {100, 5}), (Size{70, line}));
}

TEST_F(LayoutEngineTest, ShrinksTextBeforeCuttingIt) {
    // "abcdefghij" is 100 wide at full size; in 75 it fits from a scale of 0.75 down.
    const View shrinking = text("abcdefghij").lineLimit(1).minimumScaleFactor(0.5).font(twenty);
    const int callsBefore = measurer.calls();
    const LayoutBox fitted = textBox(lay(shrinking, Rect{0, 0, 75, 100}), "abcdefghij");
    EXPECT_LE(measurer.calls() - callsBefore, 12);  // a bisection to 0.01, not a walk in small steps
    EXPECT_GE(fitted.text->run.font.size, 0.7 * 20);
    EXPECT_LE(fitted.text->run.font.size, 0.75 * 20);
    EXPECT_FALSE(truncated(fitted));
    EXPECT_LE(fitted.frame.width, 75);
    EXPECT_DOUBLE_EQ(fitted.frame.height, FakeTextMeasurer::lineHeight(fitted.text->run));

    // At the minimum it still takes 50: cut at the minimum scale.
    const LayoutBox cut = textBox(lay(shrinking, Rect{0, 0, 40, 100}), "abcdefghij");
    EXPECT_DOUBLE_EQ(cut.text->run.font.size, 10);
    EXPECT_TRUE(truncated(cut));
    EXPECT_DOUBLE_EQ(cut.frame.width, 40);

    // Fitting at full size, nothing shrinks.
    EXPECT_DOUBLE_EQ(textBox(lay(shrinking, Rect{0, 0, 120, 100}), "abcdefghij").text->run.font.size, 20);

    // Tracking shrinks with the font.
    const View tracked = text("abcdefghij").tracking(2).lineLimit(1).minimumScaleFactor(0.5).font(twenty);
    const LayoutBox trackedBox = textBox(lay(tracked, Rect{0, 0, 100, 100}), "abcdefghij");
    EXPECT_DOUBLE_EQ(trackedBox.text->run.tracking, 2 * trackedBox.text->run.font.size / 20);
    EXPECT_FALSE(truncated(trackedBox));
}

TEST_F(LayoutEngineTest, ShrinksTextToFitTheProposedHeight) {
    // Three lines at full size (72 pt) do not fit in 50; near 0.76 the words fit on two.
    const std::string words = "one two three four five six";
    const View view = text(words).minimumScaleFactor(0.5).font(twenty);
    const LayoutBox box = textBox(lay(view, Rect{0, 0, 100, 50}), words);
    EXPECT_GE(box.text->run.font.size, 0.75 * 20);
    EXPECT_LT(box.text->run.font.size, 0.77 * 20);
    EXPECT_EQ(measurer.measure(words, box.text->run).lineCount, 2);
    EXPECT_LE(box.frame.height, 50);
    EXPECT_FALSE(truncated(box));
}

TEST_F(LayoutEngineTest, TextsInheritTheInnermostStyle) {
    const View view = vstack(HorizontalAlignment::center, 0,
                             {
                                 text("outer"),
                                 text("inner").font(Font{12, FontWeight::bold}).foregroundStyle(red),
                                 text("innermost").font(Font{12}).font(Font{30}).foregroundStyle(red).foregroundStyle(blue),
                                 link(*Url::parse("kelda:///home"), text("linked")),
                                 text("tracked").tracking(2).lineLimit(3),
                             })
                          .font(twenty)
                          .foregroundStyle(blue)
                          .tracking(0.5);
    const LayoutBox root = lay(view, Rect{0, 0, 300, 300});
    const LayoutBox& outer = textBox(root, "outer");
    EXPECT_EQ(outer.text->run.font, twenty);
    EXPECT_EQ(outer.foreground, blue);
    EXPECT_EQ(outer.text->run.tracking, 0.5);
    EXPECT_FALSE(outer.text->run.maxLines.has_value());
    const LayoutBox& inner = textBox(root, "inner");
    EXPECT_EQ(inner.text->run.font, (Font{12, FontWeight::bold}));
    EXPECT_EQ(inner.foreground, red);
    const LayoutBox& innermost = textBox(root, "innermost");
    EXPECT_EQ(innermost.text->run.font, (Font{12}));
    EXPECT_EQ(innermost.foreground, red);
    EXPECT_EQ(textBox(root, "linked").foreground, blue);
    EXPECT_EQ(textBox(root, "tracked").text->run.tracking, 2);
    EXPECT_EQ(textBox(root, "tracked").text->run.maxLines, 3);

    // With no modifier in force: regular 17 pt, in the colour layout was given.
    const LayoutBox plain = engine.layout(text("plain"), Rect{0, 0, 300, 300}, red);
    EXPECT_EQ(plain.text->run.font, (Font{17, FontWeight::regular}));
    EXPECT_EQ(plain.foreground, red);
    EXPECT_EQ(plain.frame.size(), (Size{5 * 0.5 * 17, 1.2 * 17}));
}

TEST_F(LayoutEngineTest, ShowsLocalizedTextsWithTheirArguments) {
    const LayoutBox root = lay(localizedText("%lld overdue", {3}).font(twenty), Rect{0, 0, 300, 100});
    EXPECT_EQ(boxAt(root, {0}).text->text, "3 overdue");
    EXPECT_DOUBLE_EQ(boxAt(root, {0}).frame.width, 9 * glyph);
}

// Views held in several places

TEST_F(LayoutEngineTest, LaysAViewHeldInTwoPlacesOutAsEachPlaceAloneWould) {
    // A tree may hold one view in two places, under different styles or stacks; what a pass
    // remembers of the first place must not be taken for the second. Each place proposes the same.
    const View shared = text("tallies and totals");
    const View sharedSpacer = spacer(4);
    struct Case {
        const char* differs;
        View first;
        View second;
    };
    const Case cases[] = {
        {"font", shared.font(twenty), shared.font(Font{10})},
        {"tracking", shared.font(twenty), shared.tracking(3).font(twenty)},
        {"line limit", shared.font(twenty), shared.lineLimit(1).font(twenty)},
        {"minimum scale factor", shared.lineLimit(1).font(twenty),
         shared.lineLimit(1).minimumScaleFactor(0.5).font(twenty)},
        {"stack axis", hstack(VerticalAlignment::top, 0, {sharedSpacer}),
         vstack(HorizontalAlignment::leading, 0, {sharedSpacer})},
    };
    const auto placed = [](const View& view) { return view.frame(150, 100); };
    const auto sizes = [](const LayoutBox& root) {
        std::vector<std::pair<double, double>> found;
        for (const LayoutBox* box : allBoxes(root)) found.emplace_back(box->frame.width, box->frame.height);
        return found;
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.differs);
        const View views[] = {placed(each.first), placed(each.second)};
        const LayoutBox alone[] = {lay(views[0], Rect{0, 0, 150, 100}), lay(views[1], Rect{0, 0, 150, 100})};
        ASSERT_NE(sizes(alone[0]), sizes(alone[1]));
        // Either may be laid out first.
        for (const std::size_t one : {0, 1}) {
            const std::size_t other = 1 - one;
            const LayoutBox together =
                lay(hstack(VerticalAlignment::top, 0, {views[one], views[other]}), Rect{0, 0, 300, 100});
            EXPECT_EQ(sizes(boxAt(together, {0})), sizes(alone[one]));
            EXPECT_EQ(sizes(boxAt(together, {1})), sizes(alone[other]));
        }
    }
}

// A real face

TEST_F(LayoutEngineTest, LaysTheTodosFaceOutFromHeaderToFooterInsideTheContentArea) {
    constexpr double now = 1'765'000'000;
    Glance glance;
    glance.todos = Glance::Todos{.count = 3,
                                 .items = std::vector<Glance::Todo>{
                                     {.title = "Call the lab", .time = "10:30", .href = "/todos/1"},
                                     {.title = "A title far too long for one row of a medium widget, however wide",
                                      .time = "14:00"},
                                     {.title = "Water the plants"},
                                 }};
    // Written three hours before the entry's date: stale, so the footer shows.
    const Snapshot snapshot{.version = 1, .writtenAt = now - 3 * 3600, .signedIn = true, .glance = glance};
    const View face = TodosView{GlanceEntry{Date{now}, snapshot}}.body(Environment{WidgetFamily::systemMedium});

    const Rect area = widgetTile(WidgetFamily::systemMedium).contentArea();
    ASSERT_EQ(area, (Rect{16, 16, 332, 138}));
    const LayoutBox root = lay(face, area);
    for (const LayoutBox* box : allBoxes(root)) {
        EXPECT_GE(box->frame.x, area.x - rounding);
        EXPECT_GE(box->frame.y, area.y - rounding);
        EXPECT_LE(rightOf(box->frame), rightOf(area) + rounding);
        EXPECT_LE(bottomOf(box->frame), bottomOf(area) + rounding);
    }

    const LayoutBox& list = firstBoxOf<node::VStack>(root);
    ASSERT_EQ(list.children.size(), 3u);  // header, rows, footer
    expectNear(list.frame, area);
    EXPECT_TRUE(list.children.front().view->as<node::HStack>());
    EXPECT_NEAR(list.children.front().frame.y, area.y, rounding);
    EXPECT_NEAR(bottomOf(list.children.back().frame), bottomOf(area), rounding);
    EXPECT_NEAR(list.children.back().frame.height, 1.2 * 9.5, rounding);

    // The long title is cut to its one line, leaving room for its time at the trailing edge.
    const LayoutBox& longTitle = textBox(root, "A title far too long for one row of a medium widget, however wide");
    EXPECT_TRUE(truncated(longTitle));
    EXPECT_DOUBLE_EQ(longTitle.frame.height, 1.2 * 12);
    EXPECT_NEAR(rightOf(textBox(root, "2:00 PM").frame), rightOf(area), rounding);
}

TEST(HeaderBadge, KeepsItsDigitsWholeOnOneLineInTheSmallToDosFace) {
    constexpr double now = 1'765'000'000;
    const PangoText fonts;
    const LayoutEngine engine(fonts);
    const Rect area = widgetTile(WidgetFamily::systemSmall).contentArea();
    const auto header = [&](std::int64_t count) {
        Glance glance;
        glance.todos = Glance::Todos{.count = count, .items = std::vector<Glance::Todo>{{.title = "Call the lab"}}};
        const Snapshot snapshot{.version = 1, .writtenAt = now, .signedIn = true, .glance = glance};
        const View face = TodosView{GlanceEntry{Date{now}, snapshot}}.body(Environment{WidgetFamily::systemSmall});
        LayoutBox root = engine.layout(face, area, Color{});
        return LayoutBox(firstBoxOf<node::HStack>(root));
    };
    const LayoutBox few = header(12);
    const LayoutBox many = header(123456);
    EXPECT_EQ(many.frame.height, few.frame.height);
    const LayoutBox& badge = textBox(many, "123456");
    EXPECT_EQ(fonts.lineFrames(*badge.text, badge.frame).size(), 1u);
    EXPECT_FALSE(fonts.measure(badge.text->text, badge.text->run).truncated);
    EXPECT_LE(rightOf(badge.frame), rightOf(area) + rounding);
    // The title is what gives way.
    const LayoutBox& title = textBox(many, "DUE TODAY");
    EXPECT_TRUE(fonts.measure(title.text->text, title.text->run).truncated);
}

}  // namespace
}  // namespace kelda
