// What the stage-select screen, its boxes and its pop-ups share: the classes bound to their library
// symbols (so that every box placed in a panel or a pop-up is a HakoMC or HakoMC31), the picture
// holders whose placed content the code replaces, the stage numbers and the effects.
#pragma once

#include <memory>
#include <string>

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

// Replaces everything the holder shows by one picture placed by its anchor (BasePop::holdPicture)
// over a transparent tap area of the given size, so that a box whose picture the library lacks
// still takes taps.
void showPictureOnPad(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, Anchor anchor,
                      double padWidth, double padHeight);

// Stage number (world - 1) x 5 + stage: 1-30, and 31 for 7_1.
int stageNumber(int world, int stage);
// "No." and the stage number in two digits.
std::string numberText(int world, int stage);

// A number from the stage table (0 for a cell that is missing or not a number).
int stageColumn(Main& main, int world, int stage, int column);
std::string stageText(Main& main, int world, int stage, int column);

// The bitmap cache of the application object; none without one.
BitmapDataMaster* pictures();

// A named child clip, or none.
rt::MovieClip* clipOf(const rt::DisplayObjectContainer* parent, std::string_view name);
void setShown(rt::DisplayObject* obj, bool on);

}  // namespace selectart
