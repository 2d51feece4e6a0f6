"""The art of the title and the ending (assets/title/library.json and its SVG files).

The code relies on these names and frames:
  TitleScene       the title: its backdrop, then "_anim" (60 frames, resting on its last) with
                   "anim1" (waves) and "anim2" (palms), both looping; "_logo" (26 frames, resting
                   on its last: the letters land on frames 11, 13, 16 and 19); "_start_btn" with
                   "_nakami"; "priBtn"; "lineBtn"; and the white layer "_siro" on top
  LinePop          the friend pop-up: 9 frames, resting on 1 and on 9; a full-screen dim that
                   keeps taps off the title, and "dialogMC" with "addBtn" and "backBtn"
  EndingScene      the ending: "_anim" (40 frames, resting on its last) with "_siro_haikei" (the
                   background), "ido_anime" holding "base_anime" (106 frames, resting on its
                   last) with the caption "complete" and the trophy "trophy" (the finished 7_1),
                   then "twBtn" and "okBtn", each with "_nakami", inside the top 950 units
"""

import math

import library
from shapes import document, fmt, INK, colour

FONT = "M PLUS 2"
ANIM_FRAMES = 60
LOGO_FRAMES = 26
LOOP = 48
ENDING_FRAMES = 40
BASE_FRAMES = 106


# --- small builders of library entries ---------------------------------------------------------

def _n(v):
    v = round(v, 2)
    return int(v) if float(v).is_integer() else v


def text(t, size, col, w, h, outline=0, outline_col=INK, align="center", bold=True, x=0, y=0):
    d = {"text": t, "font": FONT, "size": size, "color": col, "bold": bold, "align": align,
         "width": _n(w), "height": _n(h)}
    if outline:
        d["outlineWidth"] = outline
        d["outlineColor"] = outline_col
    return {"x": _n(x), "y": _n(y), "text": d}


def outlined(t, size, col, w, h, outline, outline_col=INK, x=0, y=0):
    """Text with an outline all round it: the outline drawn alone underneath, the letters over it
    (an outline drawn with the letters eats into their thin strokes)."""
    return [text(t, size, outline_col, w, h, outline=outline, outline_col=outline_col, x=x, y=y),
            text(t, size, col, w, h, x=x, y=y)]


def label(t, size, col, w, outline=0, y=0):
    """A line of text centred on x 0, its middle at y; a list of children."""
    if outline:
        return outlined(t, size, col, w, size * 1.5, outline, x=-w / 2, y=y - size * 0.78)
    return [text(t, size, col, w, size * 1.5, x=-w / 2, y=y - size * 0.78)]


def button(w, h, face, t, size, text_col, outline=0, icon=None):
    """A rounded button centred on its origin, with a darker lower edge and one soft highlight."""
    r = min(h, 64)
    shape = [["lineStyle", 4, INK], ["beginFill", colour(face + "-28")],
             ["drawRoundRect", -w / 2, -h / 2, w, h, r], ["lineStyle"],
             ["beginFill", colour(face)], ["drawRoundRect", -w / 2 + 2, -h / 2 + 2, w - 4, h - 14, r - 4],
             ["beginFill", "#FFFFFF", 0.3], ["drawRoundRect", -w / 2 + 18, -h / 2 + 9, w - 36, h * 0.2, h * 0.2],
             ["endFill"]]
    kids = [{"shape": [[c[0]] + [_n(v) if isinstance(v, float) else v for v in c[1:]] for c in shape]}]
    if icon:
        kids.append(icon)
    kids.extend(label(t, size, text_col, w - 16, outline=outline, y=-6))
    return {"children": kids}


def pop_in(frame, length=8, scale=1.0):
    """Keys of a control that appears on `frame` with a short scale-up and a little bounce."""
    return [{"frame": 1, "visible": False},
            {"frame": frame, "visible": True, "scale": 0.3 * scale, "alpha": 0, "tween": True, "ease": "out"},
            {"frame": frame + length - 3, "scale": 1.08 * scale, "alpha": 1, "tween": True, "ease": "inOut"},
            {"frame": frame + length, "scale": scale}]


def drift(row_keys_from, dx, frames=LOOP):
    """Keys of a pattern that moves by one repeat dx over a loop, so the loop has no seam."""
    return [{"frame": 1, "x": _n(row_keys_from), "tween": True},
            {"frame": frames, "x": _n(row_keys_from + dx * (frames - 1) / frames)}]


def sway(deg, frames=LOOP, phase=0):
    a, b = (-deg, deg) if phase == 0 else (deg, -deg)
    mid = frames // 2
    return [{"frame": 1, "rotation": a, "tween": True, "ease": "inOut"},
            {"frame": mid, "rotation": b, "tween": True, "ease": "inOut"},
            {"frame": frames, "rotation": _n(a + (b - a) * 2 / frames)}]


# --- pictures ----------------------------------------------------------------------------------

def _wave_path(x0, x1, y, amp, step):
    d = "M %s %s" % (fmt(x0), fmt(y))
    x = x0
    while x < x1:
        d += " Q %s %s %s %s" % (fmt(x + step / 4), fmt(y - amp), fmt(x + step / 2), fmt(y))
        d += " Q %s %s %s %s" % (fmt(x + 3 * step / 4), fmt(y + amp), fmt(x + step), fmt(y))
        x += step
    return d


def _cloud(x, y, s, op=0.95):
    return ('<g transform="translate(%s %s) scale(%s)" opacity="%s"><path d="M 0 30 Q -4 8 20 8 Q 30 -10 54 2 '
            'Q 78 -4 80 20 Q 98 24 92 40 L 6 40 Q -6 40 0 30 Z" fill="#FFFFFF"/></g>' % (fmt(x), fmt(y), fmt(s), op))


def _gradient(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % (gid, top, bottom))


HORIZON = 540


def title_backdrop():
    """The lagoon: sky with a low sun, the sea, the island in its lagoon and the beach in front,
    880 x 1320 around the design area (drawn at -120, -100)."""
    sea, deep, sand = colour("sea"), colour("deep"), colour("sand")
    b = ['<defs>%s%s</defs>' % (_gradient("sky", colour("sky"), colour("sun+75")),
                                _gradient("sea", colour("sea+10"), deep))]
    b.append('<rect x="-120" y="-100" width="880" height="%s" fill="url(#sky)"/>' % (HORIZON + 100))
    # the low sun, behind the palms
    b.append('<circle cx="470" cy="%s" r="150" fill="%s" opacity="0.35"/>' % (HORIZON - 40, colour("sun+50")))
    b.append('<circle cx="470" cy="%s" r="92" fill="%s" stroke="%s" stroke-width="4"/>' % (
        HORIZON - 40, colour("sun"), colour("coral+20")))
    b.append(_cloud(-40, 430, 1.5))
    b.append(_cloud(520, 380, 1.1, 0.9))
    b.append(_cloud(200, 470, 0.8, 0.8))
    # far islands
    b.append('<path d="M -120 %s Q -40 %s 40 %s Q 90 %s 150 %s Z" fill="%s"/>' % (
        HORIZON, HORIZON - 46, HORIZON - 20, HORIZON - 34, HORIZON, colour("palm+35")))
    b.append('<path d="M 560 %s Q 620 %s 700 %s Q 730 %s 760 %s Z" fill="%s"/>' % (
        HORIZON, HORIZON - 30, HORIZON - 12, HORIZON - 20, HORIZON, colour("palm+45")))
    # the sea, with the sun's glitter on it
    b.append('<rect x="-120" y="%s" width="880" height="%s" fill="url(#sea)"/>' % (HORIZON, 1220 - HORIZON))
    b.append('<rect x="-120" y="%s" width="880" height="4" fill="#FFFFFF" opacity="0.6"/>' % HORIZON)
    for i, (x, y, w) in enumerate(((440, 556, 60), (420, 572, 100), (452, 590, 50), (400, 606, 80))):
        b.append('<rect x="%s" y="%s" width="%s" height="5" rx="2.5" fill="%s" opacity="0.8"/>' % (
            x, y, w, colour("sun+50")))
    # the lagoon: shallow water ringed with surf
    b.append('<ellipse cx="300" cy="712" rx="300" ry="112" fill="%s" stroke="#FFFFFF" stroke-width="6" '
             'opacity="0.95"/>' % colour("sea+50"))
    b.append('<ellipse cx="300" cy="712" rx="262" ry="92" fill="%s" opacity="0.6"/>' % colour("sea+65"))
    # the island
    b.append('<ellipse cx="300" cy="712" rx="206" ry="62" fill="%s" stroke="%s" stroke-width="4"/>' % (sand, INK))
    b.append('<path d="M 110 726 Q 300 790 490 726 Q 470 760 300 774 Q 130 760 110 726 Z" fill="%s" '
             'opacity="0.8"/>' % colour("sand-18"))
    b.append('<ellipse cx="240" cy="688" rx="70" ry="12" fill="#FFFFFF" opacity="0.45"/>')
    b.append('<path d="M 160 706 Q 200 660 260 690 Q 300 650 360 690 Q 400 668 440 706 Q 300 726 160 706 Z" '
             'fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>' % (colour("palm"), INK))
    b.append('<circle cx="452" cy="716" r="16" fill="%s" stroke="%s" stroke-width="3.5"/>' % (colour("ink+45"), INK))
    b.append('<circle cx="140" cy="722" r="10" fill="%s" stroke="%s" stroke-width="3"/>' % (colour("ink+55"), INK))
    # the beach in front
    beach = 946
    b.append('<path d="M -120 %s Q 0 %s 120 %s Q 240 %s 360 %s Q 480 %s 600 %s Q 700 %s 760 %s L 760 1220 '
             'L -120 1220 Z" fill="%s" stroke="#FFFFFF" stroke-width="8"/>' % (
                 beach, beach - 16, beach, beach + 16, beach, beach - 16, beach, beach + 12, beach, sand))
    b.append('<rect x="-120" y="1060" width="880" height="160" fill="%s" opacity="0.6"/>' % colour("sand-12"))
    for x, y, c in ((40, 1070, "coral"), (590, 1085, "sun"), (300, 1100, "coral+30"), (180, 1150, "white")):
        b.append('<path d="M %s %s q 12 -22 24 0 z" fill="%s" stroke="%s" stroke-width="3" '
                 'stroke-linejoin="round"/>' % (x, y, colour(c), INK))
    return document(880, 1320, "".join(b), vx=-120, vy=-100)


def _leaf(ox, oy, ang, length, width, droop):
    a = math.radians(ang)
    tx, ty = ox + length * math.cos(a), oy + length * math.sin(a) + droop
    mx, my = (ox + tx) / 2, (oy + ty) / 2 - length * 0.18
    px, py = -math.sin(a), math.cos(a)
    c1 = (mx + px * width, my + py * width)
    c2 = (mx - px * width * 0.5, my - py * width * 0.5)
    blade = 'M %s %s Q %s %s %s %s Q %s %s %s %s Z' % (
        fmt(ox), fmt(oy), fmt(c1[0]), fmt(c1[1]), fmt(tx), fmt(ty), fmt(c2[0]), fmt(c2[1]), fmt(ox), fmt(oy))
    rib = 'M %s %s Q %s %s %s %s' % (fmt(ox), fmt(oy), fmt(mx + px * width * 0.2), fmt(my + py * width * 0.2),
                                   fmt(tx), fmt(ty))
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (
                blade, colour("palm"), INK, rib, colour("leaf")))


def palm(height, lean):
    """A palm 240 wide and height + 90 high; its foot at the bottom centre (120, height + 90)."""
    w, h = 240, height + 90
    fx, fy = 120, h - 4
    tx, ty = 120 + lean, 90
    cx, cy = 120 + lean * 0.1, (fy + ty) / 2
    trunk = 'M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z' % (
        fmt(fx - 15), fmt(fy), fmt(cx - 12), fmt(cy), fmt(tx - 8), fmt(ty),
        fmt(tx + 8), fmt(ty), fmt(cx + 12), fmt(cy), fmt(fx + 15), fmt(fy))
    b = ['<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>' % (trunk, colour("wood"), INK)]
    steps = max(3, int(height / 34))
    for i in range(1, steps):
        t = i / steps
        # a point on the trunk's centre line
        x = (1 - t) ** 2 * fx + 2 * (1 - t) * t * cx + t * t * tx
        y = (1 - t) ** 2 * fy + 2 * (1 - t) * t * cy + t * t * ty
        half = 14 - 6 * t
        b.append('<path d="M %s %s Q %s %s %s %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (
            fmt(x - half), fmt(y - 2), fmt(x), fmt(y + 5), fmt(x + half), fmt(y - 2), colour("wood-30")))
    for ang, ln, dr in ((200, 108, 40), (160, 100, 30), (235, 80, 18), (305, 80, 18), (340, 104, 30), (20, 104, 44)):
        b.append(_leaf(tx, ty, ang, ln, 22, dr))
    for dx, dy in ((-9, 8), (8, 10), (0, 20)):
        b.append('<circle cx="%s" cy="%s" r="10" fill="%s" stroke="%s" stroke-width="3"/>' % (
            fmt(tx + dx), fmt(ty + dy), colour("wood-35"), INK))
    return document(w, h, "".join(b)), w, h


def ending_backdrop():
    """Behind the ending: a warm sky, the sea and the beach, 880 x 1320 around the design area."""
    b = ['<defs>%s%s</defs>' % (_gradient("esky", colour("sky+45"), colour("sun+78")),
                                _gradient("esea", colour("sea+15"), colour("sea")))]
    b.append('<rect x="-120" y="-100" width="880" height="1080" fill="url(#esky)"/>')
    b.append(_cloud(-30, 40, 1.2, 0.9))
    b.append(_cloud(540, 120, 1.0, 0.85))
    b.append(_cloud(470, 640, 0.9, 0.8))
    b.append(_cloud(-10, 600, 0.8, 0.8))
    b.append('<rect x="-120" y="970" width="880" height="250" fill="url(#esea)"/>')
    b.append('<rect x="-120" y="970" width="880" height="4" fill="#FFFFFF" opacity="0.7"/>')
    b.append('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" opacity="0.6"/>'
             % _wave_path(-120, 760, 1000, 6, 60))
    beach = 1050
    b.append('<path d="M -120 %s Q 40 %s 200 %s Q 360 %s 520 %s Q 640 %s 760 %s L 760 1220 L -120 1220 Z" '
             'fill="%s" stroke="#FFFFFF" stroke-width="8"/>' % (
                 beach, beach - 14, beach, beach + 14, beach, beach - 12, beach, colour("sand")))
    return document(880, 1320, "".join(b), vx=-120, vy=-100)


def rays_shape(r, n, col, alpha):
    """Sun rays about the origin as library drawing calls."""
    calls = [["beginFill", col, alpha]]
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        calls += [["moveTo", 0, 0], ["lineTo", _n(r * math.cos(a0)), _n(r * math.sin(a0))],
                  ["lineTo", _n(r * math.cos(a1)), _n(r * math.sin(a1))], ["lineTo", 0, 0]]
    calls.append(["endFill"])
    return calls


# --- the title ---------------------------------------------------------------------------------

LOGO_LETTERS = [
    # letter, x of its foot, foot line, colour, tilt, landing frame
    ("ク", 196, 258, "coral", -6, 11), ("ミ", 304, 258, "sun", 4, 11),
    ("パ", 414, 258, "palm", -3, 13), (".", 494, 258, "sea", 0, 13),
    ("ラ", 152, 400, "sea", 5, 16), ("グ", 266, 400, "coral", -4, 16),
    ("ー", 376, 400, "sun", 3, 19), ("ン", 488, 400, "palm", -5, 19),
]
LETTER = 124


def letter(ch, col):
    """One letter of the logo, its foot at the origin: a thick ink edge with a drop, a white rim
    and the colour."""
    w, h = LETTER * 1.3, LETTER * 1.5
    x, y = -w / 2, -LETTER * 1.28
    return {"children": [
        text(ch, LETTER, INK, w, h, outline=22, x=x, y=y + 9),
        text(ch, LETTER, INK, w, h, outline=22, x=x, y=y)]
        + outlined(ch, LETTER, colour(col), w, h, 11, outline_col="#FFFFFF", x=x, y=y)}


def landing_keys(foot, land, tilt):
    return [{"frame": 1, "y": foot - 560, "rotation": tilt},
            {"frame": land - 5, "y": foot - 560, "tween": True, "ease": "in"},
            {"frame": land, "y": foot, "scaleX": 1.22, "scaleY": 0.74, "tween": True, "ease": "out"},
            {"frame": land + 3, "y": foot - 26, "scaleX": 0.94, "scaleY": 1.1, "tween": True, "ease": "inOut"},
            {"frame": land + 6, "y": foot, "scaleX": 1, "scaleY": 1}]


def stamp_keys(foot, land, tilt):
    """The second line pops up in its place, so it never falls through the first (no fading: the
    letter's layers would show through each other)."""
    return [{"frame": 1, "y": foot, "rotation": tilt, "visible": False},
            {"frame": land - 4, "visible": True, "scale": 0.1, "tween": True, "ease": "out"},
            {"frame": land, "scaleX": 1.18, "scaleY": 1.25, "tween": True, "ease": "inOut"},
            {"frame": land + 3, "scaleX": 1.05, "scaleY": 0.88, "tween": True, "ease": "inOut"},
            {"frame": land + 6, "scaleX": 1, "scaleY": 1}]


def logo():
    kids = [{"x": 320, "y": 330, "frames": [20, LOGO_FRAMES],
             "shape": rays_shape(300, 16, "#FFFFFF", 0.28),
             "keys": [{"frame": 20, "scale": 0.2, "alpha": 0, "tween": True, "ease": "out"},
                      {"frame": LOGO_FRAMES, "scale": 1, "alpha": 1}]}]
    for ch, x, foot, col, tilt, land in LOGO_LETTERS:
        keys = landing_keys(foot, land, tilt) if foot < 300 else stamp_keys(foot, land, tilt)
        kids.append({"x": x, "y": foot, "clip": letter(ch, col), "keys": keys})
    # a twinkle when the name has landed
    for x, y, f in ((118, 150, 20), (548, 300, 22), (560, 150, 24)):
        kids.append({"x": x, "y": y, "frames": [f, LOGO_FRAMES], "symbol": "title_sparkle",
                     "keys": [{"frame": f, "scale": 0.2, "tween": True, "ease": "out"},
                              {"frame": min(f + 2, LOGO_FRAMES), "scale": 1.2}]})
    return {"type": "clip", "frames": LOGO_FRAMES, "stopAtEnd": True, "children": kids}


def waves():
    """anim1: the sea's swell drifting left, the surf round the island and at the beach."""
    kids = []
    for y, amp, step, op, w in ((566, 3, 40, 0.45, 3), (600, 4, 52, 0.5, 3), (850, 6, 70, 0.55, 4),
                                (900, 7, 80, 0.6, 4)):
        kids.append({"shape": [["lineStyle", w, "#FFFFFF", op]] + _wave_calls(-200, 840 + step, y, amp, step),
                     "keys": drift(0, -step)})
    kids.append({"x": 300, "y": 712, "shape": [["lineStyle", 4, "#FFFFFF", 0.8], ["drawEllipse", -216, -68, 432, 136]],
                 "keys": [{"frame": 1, "scale": 1, "alpha": 1, "tween": True, "ease": "out"},
                          {"frame": LOOP, "scale": 1.2, "alpha": 0}]})
    kids.append({"y": 946, "shape": [["lineStyle", 6, "#FFFFFF", 0.7]] + _wave_calls(-240, 900, 0, 5, 120),
                 "keys": [{"frame": 1, "x": 0, "y": 946, "tween": True, "ease": "inOut"},
                          {"frame": LOOP // 2, "x": -60, "y": 940, "tween": True, "ease": "inOut"},
                          {"frame": LOOP, "x": -3, "y": 946}]})
    return {"frames": LOOP, "children": kids}


def _wave_calls(x0, x1, y, amp, step):
    calls = [["moveTo", _n(x0), _n(y)]]
    x = x0
    while x < x1:
        calls.append(["curveTo", _n(x + step / 4), _n(y - amp), _n(x + step / 2), _n(y)])
        calls.append(["curveTo", _n(x + 3 * step / 4), _n(y + amp), _n(x + step), _n(y)])
        x += step
    return calls


PALMS = [  # foot x, foot y, trunk height, lean, sway, phase
    (226, 702, 250, -56, 3, 0), (352, 706, 200, 52, 3.5, 1), (432, 712, 130, 30, 4, 0)]


def palms():
    kids = []
    for i, (x, y, _h, _lean, deg, phase) in enumerate(PALMS):
        name = "title_palm_%d" % (i + 1)
        kids.append({"x": x, "y": y, "keys": sway(deg, phase=phase), "clip": {"children": [
            {"symbol": name, "x": -120, "y": -(PALMS[i][2] + 90)}]}})
    return {"frames": LOOP, "children": kids}


def start_button():
    face = button(310, 112, "coral", "スタート", 50, "#FFFFFF", outline=5)
    return {"children": [{"name": "_nakami", "clip": {"frames": 36, "children": [
        {"clip": face, "keys": [{"frame": 1, "scale": 1, "tween": True, "ease": "inOut"},
                                {"frame": 18, "scale": 1.05, "tween": True, "ease": "inOut"},
                                {"frame": 36, "scale": 1.0}]}]}}]}


def bubble_icon(x, y):
    return {"x": x, "y": y - 6, "shape": [
        ["lineStyle", 3, INK], ["beginFill", "#FFFFFF"], ["drawRoundRect", -20, -15, 40, 30, 24],
        ["moveTo", -8, 13], ["lineTo", -14, 22], ["lineTo", 2, 14], ["endFill"],
        ["lineStyle"], ["beginFill", colour("palm")], ["drawCircle", -9, 0, 3], ["drawCircle", 0, 0, 3],
        ["drawCircle", 9, 0, 3], ["endFill"]]}


def title_scene():
    anim = {"frames": ANIM_FRAMES, "stopAtEnd": True, "children": [
        {"name": "anim1", "clip": waves()},
        {"name": "anim2", "clip": palms()},
        {"name": "_logo", "symbol": "TitleScene_logo"},
        {"name": "_start_btn", "x": 320, "y": 850, "clip": start_button(), "keys": pop_in(40, 9)},
        {"name": "priBtn", "x": 136, "y": 972, "clip": button(216, 88, "white", "プライバシー", 26, INK),
         "keys": pop_in(48, 8)},
        {"name": "lineBtn", "x": 504, "y": 972,
         "clip": _shifted_label(button(216, 88, "palm", "友だち追加", 26, "#FFFFFF", outline=4,
                                       icon=bubble_icon(-74, 0)), 20),
         "keys": pop_in(48, 8)},
        {"name": "_siro", "clip": {"children": [
            {"shape": [["beginFill", "#FFFFFF"], ["drawRect", -120, -100, 880, 1320], ["endFill"]]}]},
         "keys": [{"frame": 1, "alpha": 1, "tween": True, "ease": "out"}, {"frame": 8, "alpha": 0},
                  {"frame": 9, "visible": False}]},
    ]}
    return {"type": "clip", "children": [
        {"symbol": "title_bg", "x": -120, "y": -100},
        {"name": "_anim", "clip": anim}]}


def _shifted_label(btn, dx):
    for lab in btn["children"]:
        if "text" in lab:
            lab["x"] = _n(lab["x"] + dx)
            lab["text"]["width"] = _n(lab["text"]["width"] - dx)
    return btn


def line_pop():
    panel = [["beginFill", "#000000", 0.16], ["drawRoundRect", -256, -222, 520, 480, 56],
             ["lineStyle", 6, INK], ["beginFill", "#FFFFFF"], ["drawRoundRect", -260, -236, 520, 480, 56],
             ["lineStyle"], ["beginFill", colour("palm")], ["drawRoundRect", -236, -214, 472, 76, 40],
             ["endFill"]]
    dialog = {"children": [
        {"shape": panel},
        bubble_icon(-178, -170),
        *label("LINEで友だち追加", 32, "#FFFFFF", 400, outline=4, y=-182),
        text("公式アカウントを友だちに追加すると\n新しいお知らせが届きます。", 26, INK, 460, 90, x=-230, y=-112),
        {"name": "addBtn", "y": 38, "clip": button(360, 100, "palm", "友だちになる", 32, "#FFFFFF", outline=4)},
        {"name": "backBtn", "y": 160, "clip": button(240, 88, "white", "もどる", 30, INK)},
    ]}
    return {"type": "clip", "frames": 9, "stops": [1], "stopAtEnd": True, "children": [
        {"frames": [2, 9], "shape": [["beginFill", "#000000", 0.5], ["drawRect", -120, -300, 880, 1620], ["endFill"]],
         "keys": [{"frame": 2, "alpha": 0, "tween": True}, {"frame": 5, "alpha": 1}]},
        {"name": "dialogMC", "frames": [2, 9], "x": 320, "y": 460, "clip": dialog,
         "keys": [{"frame": 2, "scale": 0.3, "alpha": 0, "tween": True, "ease": "out"},
                  {"frame": 6, "scale": 1.05, "alpha": 1, "tween": True, "ease": "inOut"},
                  {"frame": 9, "scale": 1}]},
    ]}


# --- the ending --------------------------------------------------------------------------------

COMPLETE = "COMPLETE!"


def complete_caption():
    kids = []
    size = 70
    step = 64
    x0 = -step * (len(COMPLETE) - 1) / 2
    for i, ch in enumerate(COMPLETE):
        f = 2 + 2 * i
        w, h = size * 1.2, size * 1.5
        glyph = {"children": [
            text(ch, size, INK, w, h, outline=14, x=-w / 2, y=-size * 1.28 + 7),
            text(ch, size, INK, w, h, outline=14, x=-w / 2, y=-size * 1.28)]
            + outlined(ch, size, colour("sun" if i % 2 == 0 else "coral"), w, h, 7, outline_col="#FFFFFF",
                       x=-w / 2, y=-size * 1.28)}
        kids.append({"x": _n(x0 + i * step), "frames": [f, 40], "clip": glyph,
                     "keys": [{"frame": f, "scale": 0.1, "y": -40, "tween": True, "ease": "out"},
                              {"frame": f + 4, "scale": 1.3, "y": 6, "tween": True, "ease": "inOut"},
                              {"frame": f + 7, "scale": 1, "y": 0}]})
    return {"frames": 40, "stopAtEnd": True, "children": kids}


CONFETTI = ["coral", "sun", "sea", "palm", "white", "coral+30", "sun-10", "sea+30"]


def confetti():
    """A loop of falling paper over the whole picture, each piece at its own point of the fall."""
    kids = []
    top, bottom = -80.0, 980.0

    def at(f, start):
        t = ((f - 1 + start) % LOOP) / LOOP
        return _n(top + (bottom - top) * t), _n(360 * t)

    for i in range(18):
        x = -300 + (i * 137) % 600
        start = (i * 11) % LOOP
        col = colour(CONFETTI[i % len(CONFETTI)])
        piece = ([["lineStyle", 2, INK], ["beginFill", col], ["drawRect", -9, -6, 18, 12], ["endFill"]]
                 if i % 3 else
                 [["lineStyle", 2, INK], ["beginFill", col], ["drawCircle", 0, 0, 8], ["endFill"]])
        wrap = LOOP - start + 1  # the frame on which the piece starts again from the top
        frames = sorted({1, LOOP} | ({wrap - 1, wrap} if 1 < wrap <= LOOP else set()))
        keys = []
        for f in frames:
            y, rot = at(f, start)
            key = {"frame": f, "x": x, "y": y, "rotation": rot}
            if f != wrap - 1 and f != LOOP:
                key["tween"] = True
            keys.append(key)
        kids.append({"shape": piece, "keys": keys})
    return {"frames": LOOP, "children": kids}


def base_anime():
    return {"frames": BASE_FRAMES, "stopAtEnd": True, "children": [
        {"name": "trophy", "y": 700, "symbol": "clear_7_1"},
        {"name": "complete", "y": 222, "clip": complete_caption()},
        {"frames": [10, BASE_FRAMES], "clip": confetti()},
    ]}


def _moved(children, dx):
    for c in children:
        c["x"] = _n(c["x"] + dx)
    return children


def ending_scene():
    rays = {"x": 320, "y": 470, "shape": rays_shape(1100, 12, "#FFFFFF", 0.4),
            "keys": [{"frame": 1, "rotation": 0, "tween": True}, {"frame": 240, "rotation": _n(30 * 239 / 240)}]}
    # the background takes the replay tap, so the texts on it are part of it
    back = {"frames": ENDING_FRAMES, "stopAtEnd": True, "children": [
        {"symbol": "ending_bg", "x": -120, "y": -100}, {"clip": {"frames": 240, "children": [rays]}},
        *_moved(label("クミパ.ラグーン", 36, "#FFFFFF", 600, outline=6, y=64), 320),
        dict(_moved(label("すべてのステージをクリアしました！", 32, INK, 600, y=752), 320)[0],
             frames=[22, ENDING_FRAMES], keys=[{"frame": 22, "alpha": 0, "tween": True}, {"frame": 28, "alpha": 1}])]}
    anim = {"frames": ENDING_FRAMES, "stopAtEnd": True, "children": [
        {"name": "_siro_haikei", "clip": back},
        {"name": "ido_anime", "x": 320, "clip": {"children": [{"name": "base_anime", "clip": base_anime()}]},
         "keys": [{"frame": 1, "y": 40, "alpha": 0},
                  {"frame": 10, "y": 40, "alpha": 0, "tween": True, "ease": "out"},
                  {"frame": 20, "y": 0, "alpha": 1}]},
        {"name": "twBtn", "x": 180, "y": 872, "clip": {"children": [
            {"name": "_nakami", "clip": button(250, 100, "sea", "シェア", 34, "#FFFFFF", outline=4)}]},
         "keys": pop_in(28, 8)},
        {"name": "okBtn", "x": 460, "y": 872, "clip": {"children": [
            {"name": "_nakami", "clip": button(250, 100, "coral", "OK", 40, "#FFFFFF", outline=4)}]},
         "keys": pop_in(30, 8)},
    ]}
    return {"type": "clip", "children": [{"name": "_anim", "clip": anim}]}


def sparkle_svg():
    return document(48, 48, '<path d="M 24 2 Q 27 21 46 24 Q 27 27 24 46 Q 21 27 2 24 Q 21 21 24 2 Z" '
                    'fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (colour("sun+40"), INK))


def art():
    files, symbols = {}, {}

    def pic(name, svg, w, h):
        library.add_picture(files, symbols, name, svg, w, h)

    pic("title_bg", title_backdrop(), 880, 1320)
    pic("ending_bg", ending_backdrop(), 880, 1320)
    for i, (_x, _y, height, lean, _d, _p) in enumerate(PALMS):
        svg, w, h = palm(height, lean)
        pic("title_palm_%d" % (i + 1), svg, w, h)
    # the twinkle is centred on its origin
    files["title_sparkle.svg"] = sparkle_svg()
    symbols["title_sparkle_pic"] = {"type": "picture", "file": "title_sparkle.svg", "width": 48, "height": 48}
    symbols["title_sparkle"] = {"type": "clip", "children": [{"symbol": "title_sparkle_pic", "x": -24, "y": -24}]}
    symbols["TitleScene_logo"] = logo()
    symbols["TitleScene"] = title_scene()
    symbols["LinePop"] = line_pop()
    symbols["EndingScene"] = ending_scene()
    return files, symbols


def write_all(root, write):
    files, symbols = art()
    library.write_folder(root, "title", files, symbols, write)
