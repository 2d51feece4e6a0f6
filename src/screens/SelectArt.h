// What the stage-select screen, its boxes and its pop-ups share: the classes bound to their library
// symbols (so that every box placed in a panel or a pop-up is a HakoMC or HakoMC31), the picture
// holders whose placed content the code replaces, the stage numbers and the effects.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Tracked.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"

class BitmapDataMaster;
class Main;

namespace selectart {

// Binds HakoMC, HakoMC31 and SelectStar to their symbols; once, before any of their art is made.
void bindClasses();

// Where a picture's origin lies: its centre, or the middle of its bottom edge.
enum class Anchor { Centre, BottomCentre };

// Replaces everything the holder shows by one picture, placed by its anchor and scaled. A missing
// picture (none) leaves the holder empty.
void showPicture(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture,
                 Anchor anchor = Anchor::Centre, double scale = 1);
// The same with a transparent tap area of the given size under the picture, so that a box whose
// picture the library lacks still takes taps.
void showPictureOnPad(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, Anchor anchor,
                      double padWidth, double padHeight);

// Stage number (world - 1) x 5 + stage: 1-30, and 31 for 7_1.
int stageNumber(int world, int stage);
// "No." and the stage number in two digits.
std::string numberText(int world, int stage);

// A number from the stage table (0 for a cell that is missing or not a number).
int stageColumn(Main& main, int world, int stage, int column);
std::string stageText(Main& main, int world, int stage, int column);

void playEffect(const std::string& name);
// The bitmap cache of the application object; none without one.
BitmapDataMaster* pictures();

// A named child clip, or none.
rt::MovieClip* clipOf(const rt::DisplayObjectContainer* parent, std::string_view name);
void setShown(rt::DisplayObject* obj, bool on);
// Sets the text of the text field at a dotted path under parent ("no_mc.no_txt"); nothing when
// there is none.
void setText(const rt::DisplayObjectContainer* parent, std::string_view path, std::string_view text);

// Registers a tap on the button of a pop-up with the tap registry; the action runs only while the
// owner lives (a callback may come after the pop-up went away). The button's children do not take
// the tap from it.
void onTap(Main* main, rt::MovieClip* button, const rt::Tracked* owner, std::function<void()> action);

}  // namespace selectart
