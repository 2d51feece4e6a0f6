"""The SVG pictures made from a stage: parts, shadows, the guide, the finished object and its
layers, the kit boxes and the stage boxes.

Object coordinates are those of the description's 480 x 420 box. Every clip of a stage puts its
origin at the bottom centre of the finished object's picture, the point ORIGIN of the box; the
picture reaches 8 units past the box on every side so that outlines are never cut. Pictures are
whole units wide and high, so that a picture centred on its place sits exactly there.
"""

import math

import shapes
from shapes import Ids, document, fmt, INK, colour

PAD = 4                                  # around a part picture, for its outline
CANVAS = (-8, -8, 488, 428)              # the finished object's picture
ORIGIN = (240.0, 428.0)
SHADOW_OFFSET = (6, 7)


def int_box(box, pad=0):
    x0, y0, x1, y1 = box
    return (math.floor(x0 - pad), math.floor(y0 - pad), math.ceil(x1 + pad), math.ceil(y1 + pad))


def part_box(part):
    """The picture box of a part: whole units, centred on the part's place."""
    x0, y0, x1, y1 = int_box(part.box, PAD)
    # keep the centre on the place: grow the box by the rounding on the other side too
    cx, cy = part.centre
    hw = max(cx - x0, x1 - cx)
    hh = max(cy - y0, y1 - cy)
    w, h = math.ceil(2 * hw), math.ceil(2 * hh)
    return (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)


def draw_part(part, ids):
    return "".join(s.svg(ids) for s in part.shapes)


def flat_part(part):
    """A part without shade and highlight (for small copies of the object)."""
    out = []
    for s in part.shapes:
        saved = dict(s.opts)
        s.opts["fx"] = False
        out.append(s.svg(None))
        s.opts = saved
    return "".join(out)


def part_svg(part):
    x0, y0, x1, y1 = part_box(part)
    return document(x1 - x0, y1 - y0, draw_part(part, Ids()), x0, y0)


def silhouette(part, colour_):
    return "".join(s.svg(None, fill_override=colour_, silhouette=True) for s in part.shapes)


def shadow_svg(part):
    """A place's shadow: the part's silhouette in soft ink, the size of the part's picture."""
    x0, y0, x1, y1 = part_box(part)
    return document(x1 - x0, y1 - y0, '<g opacity="0.16">%s</g>' % silhouette(part, INK), x0, y0)


def object_svg(parts, canvas=CANVAS):
    """Parts drawn in the given order on the finished object's canvas."""
    ids = Ids()
    x0, y0, x1, y1 = canvas
    return document(x1 - x0, y1 - y0, "".join(draw_part(p, ids) for p in parts), x0, y0)


def guide_svg(stage):
    """Where the parts go: a soft ground shadow and every part as a pale dashed silhouette."""
    x0 = min(p.box[0] for p in stage.parts)
    x1 = max(p.box[2] for p in stage.parts)
    y1 = max(p.box[3] for p in stage.parts)
    out = ['<ellipse cx="%s" cy="%s" rx="%s" ry="10" fill="%s" opacity="0.12"/>' % (
        fmt((x0 + x1) / 2), fmt(min(y1, 414)), fmt((x1 - x0) / 2 * 0.9), INK)]
    order = stage.draw_order()
    out += ['<g opacity="0.5">%s</g>' % silhouette(p, "#FFFFFF") for p in order]
    for p in order:
        for s in p.shapes:
            if s.kind in ("line", "curve", "ring"):
                out.append('%s fill="none" stroke="%s" stroke-opacity="0.35" stroke-width="2" '
                           'stroke-dasharray="6 5" stroke-linecap="round"%s/>' % (s.elem, INK, s.transform()))
            else:
                out.append('%s fill="none" stroke="%s" stroke-opacity="0.45" stroke-width="2.5" '
                           'stroke-dasharray="7 5" stroke-linejoin="round"%s/>' % (s.elem, INK, s.transform()))
    cx0, cy0, cx1, cy1 = CANVAS
    return document(cx1 - cx0, cy1 - cy0, "".join(out), cx0, cy0)


def mini_object(stage, x, y, w, h, grey=None):
    """The finished object fitted into the rectangle (x, y, w, h), flat, as an SVG group; in one
    grey colour when grey is given (a locked stage shows only the object's outline)."""
    bx0 = min(p.box[0] for p in stage.parts) - 2
    by0 = min(p.box[1] for p in stage.parts) - 2
    bx1 = max(p.box[2] for p in stage.parts) + 2
    by1 = max(p.box[3] for p in stage.parts) + 2
    s = min(w / (bx1 - bx0), h / (by1 - by0))
    ox = x + (w - (bx1 - bx0) * s) / 2 - bx0 * s
    oy = y + (h - (by1 - by0) * s) - by0 * s
    if grey:
        body = "".join(silhouette(p, grey) for p in stage.draw_order())
    else:
        body = "".join(flat_part(p) for p in stage.draw_order())
    return '<g transform="translate(%s %s) scale(%s)">%s</g>' % (fmt(ox), fmt(oy), "%.4f" % s, body)


WORLD_COLOURS = {1: "sand", 2: "sea", 3: "deep+20", 4: "palm", 5: "coral", 6: "sun", 7: "sun"}


def kit_box(stage, w, h, locked):
    """A toy kit's box: a lid band in the world's colour and the object on its front."""
    band = colour(WORLD_COLOURS[stage.world])
    face = colour("white") if not locked else "#D9DEE4"
    lid = band if not locked else "#AEB6BF"
    r = min(w, h) * 0.08
    out = ['<rect x="3" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="3.5"/>' % (
        fmt(h * 0.14), fmt(w - 6), fmt(h * 0.86 - 3), fmt(r), face, INK),
        '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" opacity="0.35"/>' % (
        fmt(w * 0.08), fmt(h * 0.26), fmt(w * 0.84), fmt(h * 0.64), fmt(r), colour("sky") if not locked else "#C4CBD3"),
        '<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="3.5"/>' % (
        fmt(w - 6), fmt(h * 0.2), fmt(r), lid, INK),
        '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" opacity="0.35"/>' % (
        fmt(w * 0.3), fmt(h * 0.09), fmt(w * 0.16), fmt(h * 0.035))]
    inner = (w * 0.12, h * 0.27, w * 0.76, h * 0.62)
    out.append(mini_object(stage, *inner, grey="#8C96A3" if locked else None))
    return document(w, h, "".join(out))
