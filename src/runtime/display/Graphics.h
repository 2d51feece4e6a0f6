// The vector drawing of a Shape or a Sprite: the list of drawing calls as made, and the same
// drawing compiled into paths that the renderer paints and the hit tests read.
//
// Drawing rules (the runtime's): beginFill starts a fill that covers every subpath drawn until
// endFill or the next beginFill (open subpaths are closed for the fill); fills use the even-odd
// rule. Segments drawn while a line style is set are stroked with it (lineStyle with thickness
// NaN, or lineStyle() with no argument, ends stroking). The shape calls (rectangles, rounded
// rectangles, circles, ellipses) add closed subpaths: filled by the current fill and outlined by
// the current line style. Circles and ellipses are made of eight quadratic curves, rounded
// corners of one quadratic curve each, so the compiled paths hold moves, lines and quadratic
// curves only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/display/Matrix.h"
#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"

namespace rt {

class BitmapData;

class Graphics {
 public:
  // --- drawing calls ---
  void clear();
  void beginFill(std::uint32_t rgb, double alpha = 1);
  // Fills with a picture, placed by matrix (picture pixels to local units), repeated or not.
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix = {}, bool repeat = true,
                       bool smooth = false);
  void endFill();
  void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), std::uint32_t rgb = 0,
                 double alpha = 1);
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  // A quadratic curve through the control point to the anchor.
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);
  void drawRect(double x, double y, double width, double height);
  // ellipseWidth/ellipseHeight: the size of the corner ellipses (height defaults to width).
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                     double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double width, double height);

  // --- compiled form ---
  struct Segment {
    enum class Op : std::uint8_t { Move, Line, Quad, Close };
    Op op;
    Point control;  // Quad only
    Point to;       // Move, Line, Quad
  };
  struct Path {
    std::vector<Segment> segments;
  };
  struct FillStyle {
    std::uint32_t rgb = 0;
    double alpha = 1;
    std::shared_ptr<BitmapData> bitmap;  // a picture fill when set
    Matrix bitmapMatrix;
    bool repeat = true;
    bool smooth = false;
  };
  struct LineStyle {
    double thickness = 0;  // 0 is a hairline (one device pixel)
    std::uint32_t rgb = 0;
    double alpha = 1;
  };
  // One paint operation, in drawing order: a fill of a path, or a stroke of a path.
  struct Item {
    enum class Kind : std::uint8_t { Fill, Stroke };
    Kind kind;
    FillStyle fill;  // Fill
    LineStyle line;  // Stroke
    Path path;
  };
  // Rebuilt on demand after a change.
  const std::vector<Item>& items() const;
  // Bumped by every drawing call; a renderer may cache a picture per version.
  std::uint64_t version() const { return version_; }
  bool empty() const { return commands_.empty(); }

  // Local bounds, strokes included (half their thickness on each side).
  Rectangle bounds() const;
  // Whether a local point lies in a fill or within a stroke.
  bool hit(const Point& p) const;

 private:
  struct Command {
    enum class Op : std::uint8_t { BeginFill, BeginBitmapFill, EndFill, LineStyle, MoveTo, LineTo, CurveTo,
                                   Rect, RoundRect, Circle, Ellipse };
    Op op = Op::EndFill;
    double v[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t rgb = 0;
    std::shared_ptr<BitmapData> bitmap;
    Matrix matrix;
    bool repeat = true;
    bool smooth = false;
  };
  static Command make(Command::Op op, std::initializer_list<double> v);
  void push(Command c);
  void compile() const;

  std::vector<Command> commands_;
  std::uint64_t version_ = 1;
  mutable std::uint64_t compiledVersion_ = 0;
  mutable std::vector<Item> items_;
  // The items' paths as polylines (curves cut into short lines), for bounds and hit tests.
  mutable std::vector<std::vector<std::vector<Point>>> polylines_;
  mutable Rectangle bounds_;
};

}  // namespace rt
