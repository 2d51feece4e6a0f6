// Display objects and containers: colour transforms and alpha, bounds, sizes, coordinates,
// child management and the notices it raises, lookups by name, path and class name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestStage.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"

using namespace rt;

namespace {

// Makes a sprite whose bounds are exactly 0, 0, w, h. It is shared because containers take their
// children as shared pointers.
std::shared_ptr<Sprite> boxSprite(double w, double h) {
  auto s = std::make_shared<Sprite>();
  s->graphics()->beginFill(0);
  s->graphics()->drawRect(0, 0, w, h);
  return s;
}

TEST(DisplayObject, AssigningAColourTransformReplacesAlphaToo) {
  Sprite s;
  s.setAlpha(0.4);
  ColorTransform dark;
  dark.redMultiplier = dark.greenMultiplier = dark.blueMultiplier = 0.7;
  // A new ColorTransform has an alpha multiplier of 1, and alpha lives inside the transform, so
  // this overwrites the 0.4 set before.
  s.setColorTransform(dark);
  EXPECT_EQ(s.alpha(), 1);  // the new transform's alpha
  s.setAlpha(0.4);          // what a caller that keeps the opacity does afterwards
  EXPECT_EQ(s.colorTransform().redMultiplier, 0.7);
  EXPECT_EQ(s.colorTransform().alphaMultiplier, 0.4);
}

TEST(DisplayObject, ColourTransformsComposeAndApplyPerChannel) {
  ColorTransform tint;  // the runtime's tint: 1 - a multipliers, colour x a offsets
  tint.redMultiplier = tint.greenMultiplier = tint.blueMultiplier = 0.5;
  tint.redOffset = 127.5;
  // Black gives 0 x 0.5 + 127.5 = 127.5, which rounds up to 128, or 0x80.
  EXPECT_EQ(tint.apply(0xFF000000u), 0xFF800000u);
  ColorTransform half;
  half.alphaMultiplier = 0.5;
  // Red is 32 x 0.5 + 127.5 = 143.5, rounded to 0x90, while green and blue are simply halved.
  // Alpha is 255 x 0.5 = 127.5, so 0x80. Halving the alpha leaves the red offset untouched.
  const ColorTransform both = half.concat(tint);
  EXPECT_EQ(both.apply(0xFF204060u), 0x80902030u);
  ColorTransform white;
  // Setting a colour replaces the red, green and blue of whatever is drawn but leaves its alpha
  // alone.
  white.setColor(0xFFFFFF);
  EXPECT_EQ(white.apply(0xFF123456u), 0xFFFFFFFFu);
}

TEST(DisplayObject, TheGlobalPointOfAnOriginGoesThroughEveryAncestor) {
  auto outer = std::make_shared<Sprite>();
  outer->setX(100);
  outer->setY(50);
  outer->setScaleX(2);
  outer->setScaleY(2);
  auto inner = std::make_shared<Sprite>();
  inner->setX(10);
  inner->setY(10);
  outer->addChild(inner);
  // The inner position is scaled by the parent before the parent's own position is added: 10 x 2 +
  // 100 = 120 and 10 x 2 + 50 = 70.
  const Point g = inner->localToGlobal({0, 0});
  EXPECT_DOUBLE_EQ(g.x, 120);
  EXPECT_DOUBLE_EQ(g.y, 70);
  const Point back = inner->globalToLocal(g);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(DisplayObject, BoundsIncludeHiddenChildrenAndSizesScaleAboutTheOrigin) {
  auto s = boxSprite(100, 50);
  auto hidden = boxSprite(10, 10);
  hidden->setX(150);
  hidden->setVisible(false);
  s->addChild(hidden);
  // The hidden child reaches from 150 to 160 and so widens the box, though nothing of it is drawn.
  EXPECT_EQ(s->getBounds(s.get()), (Rectangle{0, 0, 160, 50}));
  s->setX(7);
  // The scale comes from the unscaled width, 320 / 160 = 2. Counting the visible box alone would
  // have given 3.2.
  s->setWidth(320);
  EXPECT_DOUBLE_EQ(s->scaleX(), 2);
  EXPECT_DOUBLE_EQ(s->width(), 320);
  EXPECT_DOUBLE_EQ(s->x(), 7);  // about the origin: the position stays
  s->setRotation(90);
  // A quarter turn swaps the sides: the width is now the unscaled height, and the height is the
  // scaled width.
  EXPECT_NEAR(s->width(), 50, 1e-9);
  EXPECT_NEAR(s->height(), 320, 1e-9);
  // Nothing to scale: no change.
  Sprite empty;
  // An empty sprite has a width of 0, so no scale could reach 10, and the old scale is kept.
  empty.setWidth(10);
  EXPECT_EQ(empty.scaleX(), 1);
}

TEST(DisplayObject, RotationIsKeptBetweenMinus180And180) {
  Sprite s;
  // Whole turns are taken off: 190 - 360 = -170, and 540 - 360 = 180, which stays 180 and does not
  // become -180.
  const std::vector<std::pair<double, double>> rows = {{190, -170}, {-190, 170}, {540, 180}, {45, 45}};
  for (auto [in, out] : rows) {
    s.setRotation(in);
    EXPECT_DOUBLE_EQ(s.rotation(), out) << in;
  }
}

TEST(DisplayObject, HitTestPointUsesBoundsOrTheShapeItself) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(0);
  s->graphics().drawCircle(50, 50, 50);
  // The point lies in the circle's bounding box, but about 66 away from a centre whose radius is
  // 50. The last argument chooses between the two answers.
  EXPECT_TRUE(s->hitTestPoint(3, 3, false));
  EXPECT_FALSE(s->hitTestPoint(3, 3, true));
  EXPECT_TRUE(s->hitTestPoint(50, 50, true));
  s->setVisible(false);
  EXPECT_TRUE(s->hitTestPoint(50, 50, true));  // geometry, not what is shown
  auto other = boxSprite(10, 10);
  // At 95 the two boxes overlap while the small one still misses the round outline, so
  // hitTestObject goes by bounds. At 101 it is past the circle's right edge at 100.
  other->setX(95);
  EXPECT_TRUE(s->hitTestObject(*other));
  other->setX(101);
  EXPECT_FALSE(s->hitTestObject(*other));
}

TEST(DisplayObject, ClassNamesArePrintable) {
  struct Zengamen : Sprite {};
  Sprite plain;
  EXPECT_EQ(plain.className(), "Sprite");
  EXPECT_EQ(Shape().className(), "Shape");
  // A name that is set takes the place of the type's own name, which is how art made from a symbol
  // can report the symbol.
  plain.setClassName("hako_1_1_2");
  EXPECT_EQ(plain.className(), "hako_1_1_2");
  auto root = std::make_shared<Sprite>();
  root->addChild(std::make_shared<Shape>());
  root->addChild(std::make_shared<Zengamen>());
  ASSERT_TRUE(root->getChildByClassName("Zengamen", true));
  EXPECT_EQ(root->getChildIndex(root->getChildByClassName("Zengamen", true)), 1);
  EXPECT_EQ(root->getChildByClassName("Zen"), nullptr);  // exact unless asked to contain
}

// Every change that can alter a frame's pixels moves the display list's change stamp; setting what
// an object already has does not, so a screen that its code keeps laying out still counts as still.
TEST(DisplayObject, ChangesMoveTheChangeStampAndRepeatsDoNot) {
  auto root = std::make_shared<Sprite>();
  auto shape = std::make_shared<Shape>();
  auto other = std::make_shared<Sprite>();
  auto text = std::make_shared<TextField>();
  auto picture = std::make_shared<BitmapData>(4, 4);
  auto bitmap = std::make_shared<Bitmap>();
  root->addChild(shape);
  root->addChild(other);
  root->addChild(text);
  root->addChild(bitmap);
  // These starting values matter: the row that repeats the box width of 120 counts as no change
  // only because it is set here.
  text->setText("あ");
  text->setWidth(120);
  shape->setX(10);
  shape->setAlpha(0.5);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // The rows run in order on the same objects, and a row that expects no change repeats a value
  // set earlier. Moving or removing one can turn the rows after it wrong. A rotation of 390 equals
  // 30 once it is brought into range, so it counts as a repeat. The last row changes pixels in a
  // picture that the bitmap already shows.
  const std::vector<Case> cases = {
      {"x", [&] { shape->setX(11); }, true},
      {"the same x", [&] { shape->setX(11); }, false},
      {"rotation", [&] { shape->setRotation(30); }, true},
      {"the same rotation, named another way", [&] { shape->setRotation(390); }, false},
      {"alpha", [&] { shape->setAlpha(0.25); }, true},
      {"the same alpha", [&] { shape->setAlpha(0.25); }, false},
      {"visible", [&] { shape->setVisible(false); }, true},
      {"the same visible", [&] { shape->setVisible(false); }, false},
      {"grey", [&] { shape->setGreyFilter(true); }, true},
      {"a mask", [&] { other->setMask(shape); }, true},
      {"a drawing", [&] { shape->graphics().drawRect(0, 0, 5, 5); }, true},
      {"the stacking", [&] { root->swapChildren(shape.get(), other.get()); }, true},
      {"a child removed", [&] { root->removeChild(other.get()); }, true},
      {"a child added", [&] { root->addChild(other); }, true},
      {"a text", [&] { text->setText("い"); }, true},
      {"the same text", [&] { text->setText("い"); }, false},
      {"the same box width", [&] { text->setWidth(120); }, false},
      {"a box width", [&] { text->setWidth(140); }, true},
      {"a picture shown", [&] { bitmap->setBitmapData(picture); }, true},
      {"the same picture", [&] { bitmap->setBitmapData(picture); }, false},
      {"the picture's pixels", [&] { picture->setPixel32(1, 1, 0xFF00FF00); }, true},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = DisplayVersion::current();
    c.act();
    // Only whether the stamp moved is checked, not by how much, so one call may move it several
    // times.
    EXPECT_EQ(DisplayVersion::current() != before, c.changes) << c.what;
  }
}

TEST(Container, ChildrenCanBeAddedMovedSwappedRaisedAndFoundByNameAndPath) {
  auto root = std::make_shared<Sprite>();
  auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), c = std::make_shared<Sprite>();
  a->setName("a");
  b->setName("b");
  c->setName("c");
  root->addChild(a);
  root->addChild(b);
  root->addChildAt(c, 0);
  // Joins the names from back to front, so a string such as "cab" shows the whole stacking at
  // once.
  auto order = [&] {
    std::string s;
    for (const auto& ch : root->children()) s += ch->name();
    return s;
  };
  EXPECT_EQ(order(), "cab");
  root->swapChildren(a.get(), c.get());
  EXPECT_EQ(order(), "acb");
  // Raising puts "a" last, because later children are drawn over earlier ones.
  root->raiseToTop(a.get());
  EXPECT_EQ(order(), "cba");
  // An index below zero is clamped to the bottom, so "a" goes from last to first.
  root->setChildIndex(a.get(), -5);
  EXPECT_EQ(order(), "acb");
  root->addChildAt(b, 99);  // clamped
  EXPECT_EQ(order(), "acb");

  auto deep = std::make_shared<Sprite>();
  deep->setName("otoBtn");
  b->addChild(deep);
  EXPECT_EQ(root->findByPath("b.otoBtn"), deep.get());
  EXPECT_EQ(root->findByPath("b.nope"), nullptr);
  // Each step of a path looks in the children of the step before, so "otoBtn" is not found under
  // "c" although it exists under "b".
  EXPECT_EQ(root->findByPath("c.otoBtn"), nullptr);
  EXPECT_EQ(root->child<Sprite>("b"), b.get());
  // The typed lookup finds "b", but as a plain Sprite, so asking for a MovieClip gives null.
  EXPECT_EQ(root->child<MovieClip>("b"), nullptr);

  // Adding elsewhere moves; adding into itself is refused.
  c->addChild(b);
  EXPECT_EQ(order(), "ac");
  EXPECT_EQ(b->parent(), c.get());
  // By now deep sits in b, b in c and c in root, so taking root as a child would close a ring. The
  // call answers null and changes nothing.
  EXPECT_EQ(deep->addChild(root), nullptr);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_TRUE(root->contains(deep.get()));
  EXPECT_EQ(root->removeChild(deep.get()), nullptr);  // not a direct child
  EXPECT_EQ(root->getChildAt(7), nullptr);
}

TEST(Container, NoticesComeInOrderAndReachTheWholeSubtree) {
  TestStage t;
  std::vector<std::string> log;
  auto branch = std::make_shared<Sprite>();
  branch->setName("branch");
  auto leaf = std::make_shared<Sprite>();
  leaf->setName("leaf");
  // The leaf goes in before any listener is attached, so this step does not show up in the log.
  branch->addChild(leaf);
  auto root = t.start<Sprite>();
  root->setName("root");
  for (auto* o : std::vector<DisplayObject*>{root.get(), branch.get(), leaf.get()}) {
    for (auto type : {events::ADDED, events::ADDED_TO_STAGE, events::REMOVED, events::REMOVED_FROM_STAGE}) {
      o->addEventListener(type, [&log, o, type](Event& e) {
        // Records whether the object still has a parent while the notice is sent. No removal line
        // ends in "off", so listeners can still look at the old parent; the link is cut after the
        // last notice.
        const bool onList = o->parent() != nullptr;
        log.push_back(std::string(type) + " " + o->name() + (o == e.target() ? "" : " (bubbled)") +
                      (onList ? "" : " off"));
      });
    }
  }
  root->addChild(branch);
  // "added" goes to the branch and bubbles to the root, but the leaf does not hear it, as its own
  // parent did not change. "addedToStage" does not bubble: it is sent to each object of the
  // subtree, parents first.
  EXPECT_EQ(log, (std::vector<std::string>{"added branch", "added root (bubbled)", "addedToStage branch",
                                           "addedToStage leaf"}));
  log.clear();
  root->removeChild(branch.get());
  EXPECT_EQ(log, (std::vector<std::string>{"removed branch", "removed root (bubbled)", "removedFromStage branch",
                                           "removedFromStage leaf"}));
  EXPECT_EQ(leaf->stage(), nullptr);
}

TEST(Container, WalkingTheChildrenWhileTheyAreRemovedIsSafe) {
  auto root = std::make_shared<Sprite>();
  for (int i = 0; i < 5; ++i) root->addChild(std::make_shared<Sprite>());
  int visited = 0;
  // Visits 1 and 2 remove the fifth and fourth child. Visit 3 removes the third, the very child
  // being visited, which has to stay alive until the call returns. The walk then skips those
  // already removed, leaving 3 visits and 2 children.
  root->forEachChild([&](DisplayObject& c) {
    ++visited;
    root->removeChildAt(root->numChildren() - 1);  // drop the last one each time
    (void)c;
  });
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(root->numChildren(), 2);
  root->removeChildren();
  EXPECT_EQ(root->numChildren(), 0);
}

TEST(Container, AMaskThatDiesUnmasks) {
  auto s = std::make_shared<Sprite>();
  {
    auto m = std::make_shared<Shape>();
    // The sprite does not keep its mask alive, so when m leaves this scope the mask is gone and
    // the pointer to it must read as null.
    s->setMask(m);
    EXPECT_TRUE(m->isMask());
    EXPECT_EQ(s->mask(), m.get());
  }
  EXPECT_EQ(s->mask(), nullptr);
  // With no mask left, a point far from everything is let through again.
  EXPECT_TRUE(s->maskAllows(1000, 1000));
}

TEST(TextField, LineBreaksAreReportedAsCarriageReturnsAndTheBoxIsNotTheScale) {
  TextField t;
  t.setText("一行目\n二行目\r\n三");
  EXPECT_EQ(t.text(), "一行目\r二行目\r三");
  const auto v = t.version();
  // The same text as before once the breaks are brought to one form, so the comparison has to
  // happen after that step.
  t.setText("一行目\r二行目\r三");
  EXPECT_EQ(t.version(), v);  // no change, no new picture
  // Unlike the sprite above, a text field changes its box when given a width, and its letters are
  // not stretched.
  t.setWidth(300);
  EXPECT_EQ(t.boxWidth(), 300);
  EXPECT_EQ(t.scaleX(), 1);
  EXPECT_GT(t.textWidth(), 0);
  EXPECT_GT(t.textHeight(), 2 * t.format().size);  // three lines
  TextFormat f;
  f.size = 30;
  t.setTextFormat(f);
  EXPECT_GT(t.version(), v);
}

// The text is laid out again only when something that shapes the layout changed: asking for the
// width, the height or both again reads the kept size.
TEST(TextField, MeasuresOncePerLayoutChange) {
  int layouts = 0;
  // The measurer belongs to the class and not to one field, and this one refers to a local
  // counter, so it has to be removed before the test ends. The size it reports depends on the
  // text, the box and the format, so a stale result would show.
  TextField::setMeasurer([&layouts](const TextField& f) {
    ++layouts;
    return Point{f.text().size() * 10.0 + f.boxWidth() / 100, f.format().size * 1.5};
  });
  TextField t;
  t.setText("ことば");
  t.setWidth(200);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool laysOut;
  };
  // Each row builds on the one before, and the rows marked false repeat a value or change
  // something outside the layout. Setting another measurer has to drop the kept size as well,
  // since the old one was worked out by different rules.
  const std::vector<Case> cases = {
      {"the width and height asked again", [] {}, false},
      {"the same text", [&] { t.setText("ことば"); }, false},
      {"another text", [&] { t.setText("ことばあそび"); }, true},
      {"the same box", [&] { t.setWidth(200); }, false},
      {"another box width", [&] { t.setWidth(260); }, true},
      {"another box height", [&] { t.setHeight(60); }, true},
      {"a scale (the size is in the field's own units)", [&] { t.setScaleX(2); }, false},
      {"a place", [&] { t.setX(40); }, false},
      {"another format", [&] {
         TextFormat f;
         f.size = 30;
         t.setFormat(f);
       }, true},
      {"word wrap on", [&] { t.setWordWrap(true); }, true},
      {"another measurer", [&] {
         TextField::setMeasurer([&layouts](const TextField&) {
           ++layouts;
           return Point{1, 2};
         });
       }, true},
  };
  // The first question triggers the one layout, however many setters ran before it. The height is
  // 1.5 times the default size of 12.
  EXPECT_EQ(t.textHeight(), 18);
  EXPECT_EQ(layouts, 1);
  for (const auto& c : cases) {
    const int before = layouts;
    c.act();
    // Four questions follow each change, and together they may cost one layout at most.
    const double w = t.textWidth(), h = t.textHeight();
    EXPECT_EQ(t.textWidth(), w);
    EXPECT_EQ(t.textHeight(), h);
    EXPECT_EQ(layouts - before, c.laysOut ? 1 : 0) << c.what;
  }
  EXPECT_EQ(t.textWidth(), 1) << "the last measurer's answer";
  // Drops the measurer that refers to the local counter and goes back to the built-in estimate,
  // which also makes the field measure again.
  TextField::setMeasurer(nullptr);
  EXPECT_GT(t.textWidth(), 1) << "without a measurer, the estimate";
}

TEST(Bitmap, ShowsItsPictureBoxAndSharesThePicture) {
  auto pic = std::make_shared<BitmapData>(50, 40);
  Bitmap a(pic), b(pic);
  EXPECT_EQ(a.getBounds(), (Rectangle{0, 0, 50, 40}));
  EXPECT_EQ(a.bitmapData(), b.bitmapData());
  // Without a picture the bounds are empty, and asking for them has to work all the same.
  Bitmap none;
  EXPECT_TRUE(none.getBounds().isEmpty());
}

}  // namespace
