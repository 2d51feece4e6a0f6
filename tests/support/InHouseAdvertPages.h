// For game runs that are about something else: the title's in-house advert asks its page of the
// API server as soon as the title starts, and holds the title's intro while it loads. These
// helpers make its web view refuse every page (the advert then ends before its start returns, as
// with no host) and find the top of the display root without the advert's clip, which waits off
// screen after such an end until the next scene change drops it.
#pragma once

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/testing/ScriptedWebView.h"

struct NoAdvertPages {
  NoAdvertPages() { views.otherwise = rt::testkit::ScriptedLoad::refuse(); }
  rt::testkit::ScriptedWebViews views;
};

// The topmost child of root that is not parked off screen at (-3000, -3000).
inline rt::DisplayObject* topOnScreen(const rt::DisplayObjectContainer& root) {
  for (int i = root.numChildren() - 1; i >= 0; --i) {
    rt::DisplayObject* child = root.getChildAt(i);
    if (child && !(child->x() <= -3000 && child->y() <= -3000)) return child;
  }
  return nullptr;
}
