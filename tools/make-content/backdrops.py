"""Backgrounds and the shared pictures: the finished object's backdrop of each world, the glow
behind a finished object, the stage pop-up's three backgrounds, keys, padlocks and stars."""

import math

from shapes import document, fmt, INK, colour

# p_haikei: the completion pop-up centres it on its holder and stands the object's bottom
# 305 units below that centre, so the ground line lies near the bottom edge.
BACKDROP = (580, 660)


def _rounded_clip(w, h, r, cid):
    return '<clipPath id="%s"><rect x="0" y="0" width="%s" height="%s" rx="%s"/></clipPath>' % (cid, w, h, r)


def _waves(y, w, col, amp=10, step=60, width=4, op=1):
    d = "M 0 %s" % fmt(y)
    x = 0
    while x < w:
        d += " Q %s %s %s %s" % (fmt(x + step / 4), fmt(y - amp), fmt(x + step / 2), fmt(y))
        d += " Q %s %s %s %s" % (fmt(x + 3 * step / 4), fmt(y + amp), fmt(x + step), fmt(y))
        x += step
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" opacity="%s"/>' % (
        d, col, width, op)


def _cloud(x, y, s):
    return ('<g transform="translate(%s %s) scale(%s)" opacity="0.95"><path d="M 0 30 Q -4 8 20 8 Q 30 -10 54 2 '
            'Q 78 -4 80 20 Q 98 24 92 40 L 6 40 Q -6 40 0 30 Z" fill="#FFFFFF"/></g>' % (fmt(x), fmt(y), fmt(s)))


def _bubbles(seed, w, h, n=9):
    out = []
    for i in range(n):
        a = (seed * 37 + i * 61) % 100 / 100.0
        b = (seed * 17 + i * 29) % 100 / 100.0
        r = 6 + (i * 7 + seed) % 10
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" opacity="0.35" stroke="#FFFFFF" stroke-width="2"/>' % (
            fmt(20 + a * (w - 40)), fmt(30 + b * (h * 0.6)), r))
    return "".join(out)


def _rays(cx, cy, n, r, col, op):
    out = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        out.append('<polygon points="%s %s %s %s %s %s" fill="%s" opacity="%s"/>' % (
            fmt(cx), fmt(cy), fmt(cx + r * math.cos(a0)), fmt(cy + r * math.sin(a0)),
            fmt(cx + r * math.cos(a1)), fmt(cy + r * math.sin(a1)), col, op))
    return "".join(out)


def scenery(world, w, h, seed=0, ground=None):
    """A scene of the world's theme in a rounded panel w x h; ground is the height of the
    ground line (default: near the bottom)."""
    g = ground if ground is not None else h * 0.84
    sky, sea, sand = colour("sky"), colour("sea"), colour("sand")
    body = []
    if world == 2:
        body.append('<rect width="%s" height="%s" fill="%s"/>' % (w, h, colour("sea+25")))
        body.append('<rect y="%s" width="%s" height="%s" fill="%s" opacity="0.5"/>' % (fmt(h * 0.45), w, fmt(h * 0.55), colour("sea")))
        body.append(_rays(w * 0.3, -40, 14, h * 1.2, "#FFFFFF", 0.08))
        body.append(_bubbles(seed, w, h))
        body.append('<path d="M 0 %s Q %s %s %s %s Q %s %s %s %s L %s %s L 0 %s Z" fill="%s"/>' % (
            fmt(g), fmt(w * 0.25), fmt(g - 18), fmt(w * 0.5), fmt(g), fmt(w * 0.75), fmt(g + 18), fmt(w), fmt(g),
            fmt(w), fmt(h), fmt(h), sand))
    elif world == 6:
        night = colour("deep-30")
        body.append('<rect width="%s" height="%s" fill="%s"/>' % (w, h, night))
        for i in range(12):
            x = (seed * 53 + i * 97) % w
            y = (seed * 31 + i * 41) % int(h * 0.5)
            body.append('<circle cx="%s" cy="%s" r="2.5" fill="#FFFFFF" opacity="0.8"/>' % (x, y))
        for i in range(7):
            x = w * (i + 0.5) / 7
            body.append('<ellipse cx="%s" cy="%s" rx="16" ry="20" fill="%s" stroke="%s" stroke-width="3"/>' % (
                fmt(x), fmt(h * 0.16 + (12 if i % 2 else 0)), colour("coral" if i % 2 else "sun"), INK))
        body.append('<path d="M 0 %s Q %s %s %s %s" fill="none" stroke="%s" stroke-width="3"/>' % (
            fmt(h * 0.1), fmt(w / 2), fmt(h * 0.22), fmt(w), fmt(h * 0.1), colour("sand-35")))
        body.append('<rect y="%s" width="%s" height="%s" fill="%s"/>' % (fmt(g), w, fmt(h - g), colour("sand-30")))
    else:
        top = {1: sky, 3: sky, 4: colour("sun+55"), 5: colour("coral+70"), 7: colour("sun+60")}[world]
        body.append('<rect width="%s" height="%s" fill="%s"/>' % (w, h, top))
        if world == 7:
            body.append(_rays(w / 2, h * 0.45, 18, h * 1.2, colour("sun"), 0.25))
        else:
            body.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.9"/>' % (
                fmt(w * (0.8 if seed % 2 else 0.2)), fmt(h * 0.16), fmt(h * 0.08), colour("sun")))
            body.append(_cloud(w * 0.1 + (seed * 37) % 60, h * 0.1, 1.1))
            body.append(_cloud(w * 0.55 + (seed * 23) % 50, h * 0.2, 0.8))
        if world in (1, 3, 4):
            body.append('<rect y="%s" width="%s" height="%s" fill="%s"/>' % (fmt(h * 0.5), w, fmt(g - h * 0.5), sea))
            body.append(_waves(h * 0.58, w, "#FFFFFF", op=0.5))
            body.append(_waves(h * 0.7, w, "#FFFFFF", op=0.35))
        if world == 4:
            body.append('<path d="M 0 %s Q %s %s %s %s L %s %s L 0 %s Z" fill="%s"/>' % (
                fmt(h * 0.52), fmt(w * 0.2), fmt(h * 0.36), fmt(w * 0.42), fmt(h * 0.52), fmt(w * 0.42),
                fmt(h * 0.52), fmt(h * 0.52), colour("palm")))
        if world == 5:
            # a picnic cloth
            for i in range(0, int(w), 40):
                body.append('<rect x="%s" y="%s" width="20" height="%s" fill="%s" opacity="0.25"/>' % (
                    i, fmt(g), fmt(h - g), colour("coral")))
        ground_col = {1: sand, 3: colour("sea-15"), 4: colour("palm+25"), 5: colour("white"), 7: colour("sun-15")}[world]
        body.append('<rect y="%s" width="%s" height="%s" fill="%s"/>' % (fmt(g), w, fmt(h - g), ground_col))
        if world == 5:
            for i in range(0, int(w), 40):
                body.append('<rect x="%s" y="%s" width="20" height="%s" fill="%s" opacity="0.3"/>' % (
                    i, fmt(g), fmt(h - g), colour("coral")))
    cid = "bg%d" % seed
    r = 28
    return document(w, h, '<defs>%s</defs><g clip-path="url(#%s)">%s</g>'
                    '<rect x="2" y="2" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-width="4"/>' % (
                        _rounded_clip(w, h, r, cid), cid, "".join(body), w - 4, h - 4, r, INK))


def backdrop(stage):
    w, h = BACKDROP
    # the object's bottom stands 305 below the centre: put the ground line just above it
    return scenery(stage.world, w, h, seed=stage.stage_no, ground=h / 2 + 280)


def glow_drawing():
    """The glow as drawing calls of a library shape (600 x 600, centred at 300, 300): it turns
    behind the finished object, and a turned shape is painted from its paths, sharp and cheap."""
    w = h = 600
    cx, cy, r, n = w / 2, h / 2, w / 2, 16
    calls = [["beginFill", colour("sun+40"), 0.55]]
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        calls += [["moveTo", cx, cy],
                  ["lineTo", round(cx + r * math.cos(a0), 2), round(cy + r * math.sin(a0), 2)],
                  ["lineTo", round(cx + r * math.cos(a1), 2), round(cy + r * math.sin(a1), 2)],
                  ["lineTo", cx, cy]]
    calls += [["endFill"], ["beginFill", "#FFFFFF", 0.45], ["drawCircle", cx, cy, w * 0.32], ["endFill"]]
    return calls


def sparkle():
    """One four-pointed sparkle, 40 units across."""
    return document(40, 40, '<path d="M 20 2 Q 23 17 38 20 Q 23 23 20 38 Q 17 23 2 20 Q 17 17 20 2 Z" '
                    'fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (colour("sun+30"), INK))


KEY_COLOURS = {1: "coral", 2: "sea", 3: "sun"}


def key(kind):
    """The key of kind 1 to 3: a round bow with a shell hole, a shaft and two teeth."""
    c = colour(KEY_COLOURS[kind])
    shade = colour(KEY_COLOURS[kind] + "-25")
    s = ('<g stroke="%s" stroke-width="3.5" stroke-linejoin="round">'
         '<rect x="30" y="27" width="30" height="10" rx="4" fill="%s"/>'
         '<rect x="46" y="35" width="7" height="14" rx="2" fill="%s"/>'
         '<rect x="36" y="35" width="7" height="10" rx="2" fill="%s"/>'
         '<circle cx="20" cy="32" r="16" fill="%s"/></g>'
         '<circle cx="20" cy="32" r="6" fill="#FFFFFF" stroke="%s" stroke-width="3"/>'
         '<ellipse cx="14" cy="24" rx="5" ry="3" fill="#FFFFFF" opacity="0.45"/>') % (INK, c, shade, shade, c, INK)
    return document(64, 64, s)


def padlock(kind):
    c = colour(KEY_COLOURS[kind])
    s = ('<path d="M 16 30 L 16 20 Q 16 6 28 6 Q 40 6 40 20 L 40 30" fill="none" stroke="%s" stroke-width="10" '
         'stroke-linecap="round"/><path d="M 16 30 L 16 20 Q 16 6 28 6 Q 40 6 40 20 L 40 30" fill="none" '
         'stroke="#C4CBD3" stroke-width="4" stroke-linecap="round"/>'
         '<rect x="5" y="28" width="46" height="36" rx="8" fill="%s" stroke="%s" stroke-width="3.5"/>'
         '<rect x="5" y="52" width="46" height="12" rx="6" fill="%s" opacity="0.6"/>'
         '<circle cx="28" cy="42" r="5" fill="%s"/><rect x="26" y="44" width="4" height="10" rx="2" fill="%s"/>'
         '<ellipse cx="16" cy="34" rx="6" ry="3" fill="#FFFFFF" opacity="0.45"/>') % (
        INK, c, INK, colour(KEY_COLOURS[kind] + "-25"), INK, INK)
    return document(56, 68, s)


def star(filled):
    pts = []
    for i in range(10):
        a = math.pi * i / 5 - math.pi / 2
        r = 14 if i % 2 == 0 else 6.2
        pts.append("%s %s" % (fmt(16 + r * math.cos(a)), fmt(17 + r * math.sin(a))))
    fill = colour("sun") if filled else "#FFFFFF"
    return document(32, 32, '<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (
        " ".join(pts), fill, INK))


def final_box(locked):
    """The trophy's box on the last panel: a gold chest with a ribbon."""
    w, h = 260, 230
    body = colour("sun") if not locked else "#BFC6CE"
    band = colour("coral") if not locked else "#8C96A3"
    s = ('<g stroke="%s" stroke-width="4" stroke-linejoin="round">'
         '<rect x="10" y="70" width="240" height="150" rx="16" fill="%s"/>'
         '<rect x="4" y="40" width="252" height="46" rx="14" fill="%s"/>'
         '<rect x="112" y="40" width="36" height="180" fill="%s"/>'
         '<path d="M 130 40 Q 90 0 70 20 Q 60 40 130 40 Z" fill="%s"/>'
         '<path d="M 130 40 Q 170 0 190 20 Q 200 40 130 40 Z" fill="%s"/></g>'
         '<ellipse cx="60" cy="54" rx="30" ry="6" fill="#FFFFFF" opacity="0.4"/>') % (
        INK, body, body, band, band, band)
    return document(w, h, s)
