"""Vector shapes of the stage descriptions and how they become SVG.

A shape is a JSON list: its kind, its geometry, its colour and an optional trailing dict of
options. Coordinates are units of the object's 480 x 420 box, y downwards.

  ["rect", x, y, w, h, r, colour]          rounded rectangle (r: corner radius)
  ["circle", cx, cy, r, colour]
  ["ellipse", cx, cy, rx, ry, colour]
  ["poly", [x1, y1, x2, y2, ...], colour]  closed polygon with rounded joins
  ["path", "M .. L .. Q .. C .. Z", colour] absolute commands M L H V Q C Z only
  ["star", cx, cy, r_out, r_in, points, colour]
  ["line", [x1, y1, x2, y2, ...], colour, width]  open stroke, round caps, no fill
  ["curve", "M .. Q ..", colour, width]      open stroked path (same commands as "path")
  ["ring", cx, cy, r, colour, width]         a hoop: a circle drawn as a thick stroke

Options: "fx": false (no shade and highlight), "stroke": false (no ink outline),
"op": opacity, "rot": degrees about the shape's box centre (or about "pivot": [x, y], so that
several shapes turn together), "sw": outline width.
Every filled shape gets the house look by default: a 3.5 unit ink outline, one soft shade
along its lower edge and one soft highlight near its upper left.
"""

import math
import re

INK = "#3A3A4A"

PALETTE = {
    "sea": "#2EA8D8", "deep": "#1B6FA8", "sky": "#BFE9FF", "sand": "#F6E3B4",
    "palm": "#4CB05A", "leaf": "#2E7D3A", "coral": "#FF7A6B", "sun": "#FFC93C",
    "wood": "#B9794A", "white": "#FFFFFF", "ink": INK,
}

OUTLINE = 3.5


def _hex(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _mix(a, b, t):
    ra, rb = _hex(a), _hex(b)
    return "#%02X%02X%02X" % tuple(round(x + (y - x) * t) for x, y in zip(ra, rb))


def colour(name):
    """A palette name, a tint ("coral+30": 30 % towards white), a shade ("wood-20": 20 % towards
    ink) or a #RRGGBB value."""
    if name.startswith("#"):
        return name.upper()
    m = re.fullmatch(r"([a-z]+)([+-]\d+)?", name)
    if not m or m.group(1) not in PALETTE:
        raise ValueError("unknown colour %r" % name)
    base = PALETTE[m.group(1)]
    if m.group(2):
        n = int(m.group(2))
        base = _mix(base, "#FFFFFF" if n > 0 else INK, abs(n) / 100.0)
    return base


def shade_of(c):
    return _mix(c, INK, 0.24)


def fmt(v):
    s = "%.1f" % v
    return s[:-2] if s.endswith(".0") else s


class Shape:
    """One parsed shape: its SVG element (without fill or stroke), its box and its options."""

    def __init__(self, item, dx=0.0, dy=0.0):
        item = list(item)
        self.opts = item.pop() if item and isinstance(item[-1], dict) else {}
        self.kind = item[0]
        k = self.kind
        if k == "rect":
            x, y, w, h, r, c = item[1:7]
            x += dx; y += dy
            self.box = (x, y, x + w, y + h)
            self.elem = '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"' % tuple(map(fmt, (x, y, w, h, r)))
            self.fill = c
        elif k == "circle":
            cx, cy, r, c = item[1:5]
            cx += dx; cy += dy
            self.box = (cx - r, cy - r, cx + r, cy + r)
            self.elem = '<circle cx="%s" cy="%s" r="%s"' % tuple(map(fmt, (cx, cy, r)))
            self.fill = c
        elif k == "ellipse":
            cx, cy, rx, ry, c = item[1:6]
            cx += dx; cy += dy
            self.box = (cx - rx, cy - ry, cx + rx, cy + ry)
            self.elem = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"' % tuple(map(fmt, (cx, cy, rx, ry)))
            self.fill = c
        elif k in ("poly", "star"):
            if k == "poly":
                pts, c = item[1], item[2]
            else:
                cx, cy, ro, ri, n, c = item[1:7]
                pts = []
                for i in range(2 * n):
                    a = math.pi * i / n - math.pi / 2
                    rr = ro if i % 2 == 0 else ri
                    pts += [cx + rr * math.cos(a), cy + rr * math.sin(a)]
            pts = [v + (dx if i % 2 == 0 else dy) for i, v in enumerate(pts)]
            xs, ys = pts[0::2], pts[1::2]
            self.box = (min(xs), min(ys), max(xs), max(ys))
            self.elem = '<polygon points="%s"' % " ".join(fmt(v) for v in pts)
            self.fill = c
        elif k == "path":
            d, c = item[1], item[2]
            d, pts = _shift_path(d, dx, dy)
            xs, ys = pts[0::2], pts[1::2]
            self.box = (min(xs), min(ys), max(xs), max(ys))
            self.elem = '<path d="%s"' % d
            self.fill = c
        elif k in ("line", "curve", "ring"):
            if k == "ring":
                cx, cy, r, c, w = item[1:6]
                cx += dx; cy += dy
                pts = [cx - r, cy - r, cx + r, cy + r]
                self.elem = '<circle cx="%s" cy="%s" r="%s"' % tuple(map(fmt, (cx, cy, r)))
            else:
                c, w = item[2], item[3]
            if k == "line":
                pts = [v + (dx if i % 2 == 0 else dy) for i, v in enumerate(item[1])]
                self.elem = '<polyline points="%s"' % " ".join(fmt(v) for v in pts)
            elif k == "curve":
                d, pts = _shift_path(item[1], dx, dy)
                self.elem = '<path d="%s"' % d
            xs, ys = pts[0::2], pts[1::2]
            m = (w + (OUTLINE if self.opts.get("stroke", w >= 6) else 0)) / 2
            self.box = (min(xs) - m, min(ys) - m, max(xs) + m, max(ys) + m)
            self.fill = c
            self.width = w
        else:
            raise ValueError("unknown shape kind %r" % k)
        self.rot = self.opts.get("rot", 0)

    @property
    def centre(self):
        x0, y0, x1, y1 = self._raw_box()
        return ((x0 + x1) / 2, (y0 + y1) / 2)

    def _raw_box(self):
        return self._unrotated if hasattr(self, "_unrotated") else self.box

    def transform(self):
        if not self.rot:
            return ""
        return ' transform="rotate(%s %s %s)"' % (fmt(self.rot), fmt(self._pivot[0]), fmt(self._pivot[1]))

    def svg(self, ids, fill_override=None, silhouette=False):
        """The shape as SVG. ids hands out unique clip ids within one file. A silhouette is the
        shape filled with one colour, no outline, no effects (shadows, guides)."""
        tr = self.transform()
        if self.kind in ("line", "curve", "ring"):
            line = '%s fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"%s/>'
            outlined = self.opts.get("stroke", self.width >= 6)
            if silhouette:
                return line % (self.elem, fill_override, fmt(self.width + (OUTLINE if outlined else 0)), tr)
            col = colour(self.fill)
            if not outlined:
                return line % (self.elem, col, fmt(self.width), tr)
            return (line % (self.elem, INK, fmt(self.width + OUTLINE), tr)
                    + line % (self.elem, col, fmt(self.width - OUTLINE), tr))
        op = self.opts.get("op")
        opattr = ' opacity="%s"' % fmt(op) if op is not None else ""
        if silhouette:
            return '%s fill="%s"%s/>' % (self.elem, fill_override, tr)
        base = colour(self.fill)
        out = []
        x0, y0, x1, y1 = self._raw_box()
        w, h = x1 - x0, y1 - y0
        fx = self.opts.get("fx", True) and min(w, h) >= 14
        if fx:
            cid = ids.next()
            s = max(2.5, min(10.0, min(w, h) * 0.10))
            hx, hy = x0 + w * 0.30, y0 + h * 0.27
            hrx, hry = max(2.0, w * 0.17), max(1.5, h * 0.11)
            out.append('<g%s%s><clipPath id="%s">%s/></clipPath>' % (tr, opattr, cid, self.elem))
            out.append('%s fill="%s"/>' % (self.elem, shade_of(base)))
            out.append('<g clip-path="url(#%s)"><g transform="translate(%s %s)">%s fill="%s"/></g>' % (
                cid, fmt(-0.4 * s), fmt(-s), self.elem, base))
            out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" opacity="0.38"/></g>' % (
                fmt(hx), fmt(hy), fmt(hrx), fmt(hry)))
            if self.opts.get("stroke", True):
                out.append('%s fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
                    self.elem, INK, fmt(self.opts.get("sw", OUTLINE))))
            out.append('</g>')
            return "".join(out)
        stroke = ""
        if self.opts.get("stroke", True):
            stroke = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (INK, fmt(self.opts.get("sw", OUTLINE)))
        return '%s fill="%s"%s%s%s/>' % (self.elem, base, stroke, opattr, tr)

    def setup_rotation(self, dx, dy):
        if self.rot:
            self._unrotated = self.box
            p = self.opts.get("pivot")
            self._pivot = (p[0] + dx, p[1] + dy) if p else self.centre
            self.box = _rotated_box(self.box, self.rot, self._pivot)


def _rotated_box(box, deg, pivot):
    x0, y0, x1, y1 = box
    px, py = pivot
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    pts = [(px + (x - px) * ca - (y - py) * sa, py + (x - px) * sa + (y - py) * ca)
           for x in (x0, x1) for y in (y0, y1)]
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


_NUM = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)")


def _shift_path(d, dx, dy):
    """Moves an absolute path by (dx, dy); returns the new path and its points."""
    tokens = re.findall(r"[MLHVQCZ]|[-+]?(?:\d+\.?\d*|\.\d+)", d)
    out, pts = [], []
    cmd = None
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t in "MLHVQCZ":
            cmd = t
            out.append(t)
            i += 1
            continue
        if cmd in ("M", "L", "Q", "C"):
            x, y = float(tokens[i]) + dx, float(tokens[i + 1]) + dy
            out += [fmt(x), fmt(y)]
            pts += [x, y]
            i += 2
        elif cmd == "H":
            x = float(t) + dx
            out.append(fmt(x))
            pts += [x, pts[-1] if pts else 0]
            i += 1
        elif cmd == "V":
            y = float(t) + dy
            out.append(fmt(y))
            pts += [pts[-2] if pts else 0, y]
            i += 1
        else:
            raise ValueError("path %r: number after %r" % (d, cmd))
    if not pts:
        raise ValueError("empty path %r" % d)
    return " ".join(out), pts


def parse(item, dx=0.0, dy=0.0):
    s = Shape(item, dx, dy)
    s.setup_rotation(dx, dy)
    return s


class Ids:
    """Unique element ids within one SVG file."""

    def __init__(self, prefix="c"):
        self.prefix, self.n = prefix, 0

    def next(self):
        self.n += 1
        return "%s%d" % (self.prefix, self.n)


def union_box(boxes):
    boxes = list(boxes)
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def document(width, height, body, vx=0.0, vy=0.0):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s %s %s %s">%s</svg>\n'
            % (fmt(width), fmt(height), fmt(vx), fmt(vy), fmt(width), fmt(height), body))
