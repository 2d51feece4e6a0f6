"""The SVG pictures made from a stage: parts, the finished object, its guide and shadows.

Object coordinates: the 480 x 420 box of the description. The clips of a stage put their origin
at the bottom centre of the finished object's picture, which is the point (240, 428) of the box:
the picture reaches 8 units past the box on every side so that outlines are never cut.
"""

import shapes
from shapes import Ids, document, fmt, INK

PAD = 4          # around a part picture, for the outline
OBJ_X0, OBJ_Y0, OBJ_W, OBJ_H = -8, -8, 496, 436
ORIGIN = (240.0, 428.0)


def part_box(part):
    x0, y0, x1, y1 = part.box
    return (x0 - PAD, y0 - PAD, x1 + PAD, y1 + PAD)


def draw_part(part, ids):
    return "".join(s.svg(ids) for s in part.shapes)


def part_svg(part):
    """The picture of one part, its centre being the part's place."""
    x0, y0, x1, y1 = part_box(part)
    return document(x1 - x0, y1 - y0, draw_part(part, Ids()), x0, y0)


def group_svg(parts, box=None):
    """Several parts drawn in order, in object coordinates, on the object's canvas (or box)."""
    ids = Ids()
    body = "".join(draw_part(p, ids) for p in parts)
    if box is None:
        return document(OBJ_W, OBJ_H, body, OBJ_X0, OBJ_Y0)
    x0, y0, x1, y1 = box
    return document(x1 - x0, y1 - y0, body, x0, y0)


def object_body(stage, ids):
    return "".join(draw_part(p, ids) for p in stage.draw_order())


def silhouette(part, colour_):
    return "".join(s.svg(None, fill_override=colour_, silhouette=True) for s in part.shapes)


def shadow_svg(part):
    """A place's shadow: the part's silhouette in soft ink, as big as the part's picture."""
    x0, y0, x1, y1 = part_box(part)
    body = '<g opacity="0.16">%s</g>' % silhouette(part, INK)
    return document(x1 - x0, y1 - y0, body, x0, y0)


SHADOW_OFFSET = (6, 7)


def guide_body(stage):
    """Where the parts go: a soft ground shadow and every part as a pale dashed silhouette."""
    x0 = min(p.box[0] for p in stage.parts)
    x1 = max(p.box[2] for p in stage.parts)
    y1 = max(p.box[3] for p in stage.parts)
    out = ['<ellipse cx="%s" cy="%s" rx="%s" ry="10" fill="%s" opacity="0.12"/>' % (
        fmt((x0 + x1) / 2), fmt(min(y1, 414)), fmt((x1 - x0) / 2 * 0.9), INK)]
    for p in stage.draw_order():
        out.append('<g opacity="0.5">%s</g>' % silhouette(p, "#FFFFFF"))
    for p in stage.draw_order():
        for s in p.shapes:
            if s.kind in ("line", "curve", "ring"):
                continue
            out.append('%s fill="none" stroke="%s" stroke-opacity="0.45" stroke-width="2.5" '
                       'stroke-dasharray="7 5" stroke-linejoin="round"%s/>' % (s.elem, INK, s.transform()))
    return "".join(out)


def guide_svg(stage):
    return document(OBJ_W, OBJ_H, guide_body(stage), OBJ_X0, OBJ_Y0)
