"""The gallery's diorama (assets/gallery/library.json and its SVG files): one island on which every
stage of worlds 1 to 6 has its item, placed by LAYOUT below, with the stage's gallery figures from
its description (scale of the finished object, offset of its closed box).

Names the game relies on:
  ViewScene       the scene: its sea ground over the whole visible area, "zoomMc", "back_btn"
  zoomMc          the diorama: "_anim" and the marker "_center" (brought to the screen's middle)
  _anim           60 frames: 1-30 the clouds part and it rests on 30; 31-60 they close again and
                  it rests on 60. Holds the items "mc_W_S" (class HirakuHako) and the decorations
                  "ie_1".."ie_3" on every frame, the whole island already on frame 1.
Diorama units: the island is 2400 x 3600, drawn at half resolution and shown at scale 2.
"""

import math

import library
from shapes import INK, colour, document, fmt

W, H = 2400, 3600
CENTRE = (1200, 1760)
ANIM_FRAMES = 60
OPEN_REST = 30
START_SCALE = 0.4  # the diorama arrives zoomed in on its centre, then moves out to the island

# Item origin (the bottom centre of the finished object) in diorama units, by stage.
LAYOUT = {
    # the festival on the hill
    "6_1": (930, 960), "6_2": (1390, 770), "6_3": (1480, 975), "6_4": (1200, 905), "6_5": (1200, 1130),
    # the village
    "4_1": (760, 1690), "4_2": (1890, 1140), "4_3": (1710, 1520), "4_4": (1330, 1570), "4_5": (310, 1400),
    # the market square
    "5_1": (1570, 2140), "5_2": (1000, 1965), "5_3": (1180, 1990), "5_4": (880, 2165), "5_5": (1140, 2215),
    # the beach
    "1_1": (770, 2730), "1_2": (990, 2575), "1_3": (1240, 2750), "1_4": (1530, 2575), "1_5": (1810, 2470),
    "2_2": (570, 2510),
    # the lagoon
    "2_1": (650, 3160), "2_3": (890, 3340), "2_4": (1420, 3210), "2_5": (1170, 3530),
    "3_1": (2130, 2980), "3_2": (2235, 1920), "3_3": (225, 2170), "3_4": (1900, 3320), "3_5": (330, 3090),
}


def catmull(points, closed=True):
    """A smooth closed path through the points."""
    n = len(points)
    d = "M %s %s" % (fmt(points[0][0]), fmt(points[0][1]))
    for i in range(n if closed else n - 1):
        p0, p1 = points[(i - 1) % n], points[i]
        p2, p3 = points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C %s %s %s %s %s %s" % (fmt(c1[0]), fmt(c1[1]), fmt(c2[0]), fmt(c2[1]), fmt(p2[0]), fmt(p2[1]))
    return d + (" Z" if closed else "")


LAGOON = [(1200, 90), (1900, 170), (2300, 600), (2350, 1300), (2330, 2100), (2360, 2900), (2100, 3450),
          (1200, 3575), (350, 3470), (50, 2900), (70, 2100), (40, 1300), (120, 600), (500, 170)]
SAND = [(1200, 330), (1700, 420), (2000, 760), (2090, 1160), (1990, 1600), (2060, 2050), (1980, 2480),
        (1720, 2820), (1200, 2920), (700, 2850), (420, 2520), (380, 2050), (450, 1620), (360, 1160),
        (430, 720), (760, 420)]
GRASS = [(1200, 410), (1650, 490), (1920, 800), (1990, 1160), (1900, 1580), (1930, 2000), (1720, 2280),
         (1200, 2330), (700, 2290), (480, 2020), (520, 1620), (440, 1160), (520, 790), (790, 490)]


def island_svg():
    sea = colour("sea+55")
    out = ['<path d="%s" fill="%s"/>' % (catmull(LAGOON), sea),
           '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="14" opacity="0.7"/>' % catmull(LAGOON)]
    # ripples in the lagoon
    for i in range(26):
        x = 160 + (i * 397) % 2080
        y = 260 + (i * 613) % 3200
        out.append('<path d="M %s %s q 30 -18 60 0 q 30 18 60 0" fill="none" stroke="#FFFFFF" stroke-width="7" '
                   'stroke-linecap="round" opacity="0.55"/>' % (fmt(x), fmt(y)))
    # the reef's shallow patch and the sand under the water by the beach
    out.append('<ellipse cx="1180" cy="3380" rx="430" ry="170" fill="%s" opacity="0.8"/>' % colour("sea+70"))
    out.append('<path d="%s" fill="%s" stroke="#FFFFFF" stroke-width="22" stroke-opacity="0.8"/>' % (
        catmull(SAND), colour("sand")))
    out.append('<path d="%s" fill="none" stroke="%s" stroke-width="9"/>' % (catmull(SAND), INK))
    out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="8"/>' % (catmull(GRASS), colour("palm+25"), INK))
    # the festival hill and the market square
    out.append('<ellipse cx="1200" cy="850" rx="520" ry="320" fill="%s" stroke="%s" stroke-width="8"/>' % (
        colour("palm+5"), INK))
    out.append('<ellipse cx="1190" cy="870" rx="360" ry="190" fill="%s" opacity="0.55"/>' % colour("palm+40"))
    out.append('<ellipse cx="1220" cy="2060" rx="560" ry="250" fill="%s" stroke="%s" stroke-width="7"/>' % (
        colour("sand-8"), INK))
    for i in range(7):  # flagstones of the square
        a = 2 * math.pi * i / 7
        out.append('<ellipse cx="%s" cy="%s" rx="46" ry="20" fill="%s" opacity="0.7"/>' % (
            fmt(1220 + 430 * math.cos(a)), fmt(2060 + 180 * math.sin(a)), colour("sand+40")))
    # paths joining the places
    path = "M 1200 1140 C 1190 1300 1050 1380 1080 1560 C 1110 1720 1250 1760 1220 1820"
    path2 = "M 1220 2300 C 1210 2380 1230 2420 1240 2470"
    for d in (path, path2):
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="70" stroke-linecap="round"/>' % (d, INK))
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="58" stroke-linecap="round"/>' % (
            d, colour("sand+20")))
    # rocks of the cape under the lighthouse, and along the west shore
    for cx, cy, rx, ry in ((1960, 1150, 150, 60), (1840, 1170, 90, 44), (2060, 1110, 70, 40),
                           (420, 1180, 80, 40), (2000, 2960, 70, 32)):
        out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#9AA6B2" stroke="%s" stroke-width="7"/>' % (
            cx, cy, rx, ry, INK))
    # tufts of grass and flowers
    for i in range(40):
        x = 560 + (i * 331) % 1300
        y = 560 + (i * 257) % 1680
        if (x - 1200) ** 2 / 520 ** 2 + (y - 850) ** 2 / 320 ** 2 < 1.1:
            continue
        if (x - 1220) ** 2 / 560 ** 2 + (y - 2060) ** 2 / 250 ** 2 < 1.1:
            continue
        col = (colour("coral"), colour("sun"), "#FFFFFF")[i % 3]
        if i % 2:
            out.append('<circle cx="%s" cy="%s" r="11" fill="%s" stroke="%s" stroke-width="4"/>' % (x, y, col, INK))
        else:
            out.append('<path d="M %s %s q 10 -30 20 0 q 10 -26 20 0" fill="none" stroke="%s" stroke-width="7" '
                       'stroke-linecap="round"/>' % (x, y, colour("leaf")))
    # round trees and bushes on the grass, and a pond by the village
    out.append('<ellipse cx="1560" cy="1235" rx="110" ry="52" fill="%s" stroke="%s" stroke-width="7"/>' % (
        colour("sea+30"), INK))
    out.append('<ellipse cx="1535" cy="1222" rx="46" ry="16" fill="#FFFFFF" opacity="0.5"/>')
    for x, y, r in ((620, 1000, 70), (1700, 820, 60), (1820, 1900, 55), (560, 2130, 60), (1960, 1380, 50),
                    (1100, 1320, 46), (620, 1820, 52), (900, 1250, 40), (1800, 2180, 40)):
        out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="8" fill="%s" stroke="%s" stroke-width="6"/>' % (
            x - r * 0.15, y, r * 0.3, r * 0.9, colour("wood"), INK))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="7"/>' % (
            x, y - r * 0.2, r, colour("palm-10"), INK))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.6"/>' % (
            x - r * 0.35, y - r * 0.55, r * 0.3, colour("palm+30")))
    # shells on the beach
    for x, y in ((640, 2640), (1380, 2850), (1660, 2700), (900, 2850), (1900, 2620)):
        out.append('<path d="M %s %s q 18 -30 36 0 z" fill="%s" stroke="%s" stroke-width="5"/>' % (
            x, y, colour("coral+40"), INK))
    return document(W / 2, H / 2, '<g transform="scale(0.5)">%s</g>' % "".join(out))


def palm(x, y, s, lean):
    """A palm tree standing at (x, y)."""
    t = ('<path d="M %s %s q %s %s %s %s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (
        fmt(x), fmt(y), fmt(lean * 40 * s), fmt(-110 * s), fmt(lean * 30 * s), fmt(-220 * s), INK, fmt(34 * s)))
    t += ('<path d="M %s %s q %s %s %s %s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (
        fmt(x), fmt(y), fmt(lean * 40 * s), fmt(-110 * s), fmt(lean * 30 * s), fmt(-220 * s), colour("wood"),
        fmt(24 * s)))
    tx, ty = x + lean * 30 * s, y - 220 * s
    for a in (-160, -120, -60, -20, -90):
        r = math.radians(a)
        ex, ey = tx + math.cos(r) * 120 * s, ty + math.sin(r) * 70 * s + 40 * s
        t += ('<path d="M %s %s Q %s %s %s %s Q %s %s %s %s Z" fill="%s" stroke="%s" stroke-width="%s" '
              'stroke-linejoin="round"/>' % (
                  fmt(tx), fmt(ty), fmt((tx + ex) / 2), fmt(min(ty, ey) - 50 * s), fmt(ex), fmt(ey),
                  fmt((tx + ex) / 2), fmt((ty + ey) / 2 + 10 * s), fmt(tx), fmt(ty), colour("palm"), INK,
                  fmt(5 * s)))
    t += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="4"/>' % (
        fmt(tx), fmt(ty + 8 * s), fmt(14 * s), colour("wood-20"), INK)
    return t


def palms_svg(spots, w, h):
    return document(w, h, "".join(palm(x, y, s, lean) for x, y, s, lean in spots))


def pier_svg():
    out = []
    for i in range(6):
        out.append('<rect x="%s" y="40" width="16" height="90" rx="6" fill="%s" stroke="%s" stroke-width="4"/>' % (
            20 + i * 56, colour("wood-20"), INK))
    out.append('<rect x="6" y="20" width="330" height="44" rx="10" fill="%s" stroke="%s" stroke-width="5"/>' % (
        colour("wood"), INK))
    for i in range(1, 7):
        out.append('<line x1="%s" y1="24" x2="%s" y2="60" stroke="%s" stroke-width="3" opacity="0.5"/>' % (
            6 + i * 47, 6 + i * 47, INK))
    return document(342, 136, "".join(out))


def garland_svg():
    """The festival's string of little lanterns between two poles."""
    out = ['<rect x="8" y="20" width="14" height="200" rx="6" fill="%s" stroke="%s" stroke-width="4"/>' % (
        colour("wood"), INK),
        '<rect x="618" y="20" width="14" height="200" rx="6" fill="%s" stroke="%s" stroke-width="4"/>' % (
        colour("wood"), INK),
        '<path d="M 15 30 Q 320 150 625 30" fill="none" stroke="%s" stroke-width="4"/>' % INK]
    for i in range(1, 10):
        t = i / 10
        x = (1 - t) ** 2 * 15 + 2 * (1 - t) * t * 320 + t * t * 625
        y = (1 - t) ** 2 * 30 + 2 * (1 - t) * t * 150 + t * t * 30
        col = colour("coral") if i % 2 else colour("sun")
        out.append('<rect x="%s" y="%s" width="24" height="32" rx="10" fill="%s" stroke="%s" stroke-width="3.5"/>' % (
            fmt(x - 12), fmt(y), col, INK))
    return document(640, 230, "".join(out))


def cloud_svg():
    d = ("M 60 220 Q 10 220 20 170 Q 30 120 90 130 Q 100 60 180 60 Q 240 10 320 50 Q 400 20 450 90 "
         "Q 540 90 550 160 Q 600 190 570 230 Q 550 250 500 250 L 90 250 Q 70 250 60 220 Z")
    return document(600, 270, '<path d="%s" fill="#FFFFFF" stroke="%s" stroke-width="6" stroke-opacity="0.25"/>'
                    '<path d="M 110 200 Q 260 230 470 200" fill="none" stroke="%s" stroke-width="14" '
                    'stroke-linecap="round" opacity="0.35"/>' % (d, colour("sky"), colour("sky")))


def sea_svg(w, h):
    out = ['<rect x="0" y="0" width="%s" height="%s" fill="%s"/>' % (w, h, colour("deep+8"))]
    for i in range(40):
        x = (i * 233) % w
        y = 30 + (i * 149) % (h - 40)
        out.append('<path d="M %s %s q 18 -12 36 0 q 18 12 36 0" fill="none" stroke="#FFFFFF" stroke-width="4" '
                   'stroke-linecap="round" opacity="0.28"/>' % (x, y))
    return document(w, h, "".join(out))


def back_button_svg():
    w, h = 168, 92
    return document(w, h, (
        '<rect x="3" y="9" width="%s" height="%s" rx="30" fill="%s" stroke="%s" stroke-width="4"/>'
        '<rect x="3" y="3" width="%s" height="%s" rx="30" fill="%s" stroke="%s" stroke-width="4"/>'
        '<ellipse cx="56" cy="20" rx="34" ry="7" fill="#FFFFFF" opacity="0.45"/>'
        '<path d="M 22 44 L 46 24 L 46 36 L 58 36 L 58 52 L 46 52 L 46 64 Z" fill="#FFFFFF" stroke="%s" '
        'stroke-width="3.5" stroke-linejoin="round"/>' % (
            w - 6, h - 12, colour("coral-25"), INK, w - 6, h - 12, colour("coral"), INK, INK)))


def cloud_children():
    """Clouds over the whole island on frame 1 that drift apart by frame 24 (the opening) and come
    back from frame 36 to 54 (the closing)."""
    spots = [(200, 300, -1, -1), (1300, 200, 0.3, -1), (300, 1300, -1, 0), (1500, 1200, 1, -0.2),
             (150, 2400, -1, 0.5), (1450, 2500, 1, 0.4), (700, 3100, -0.3, 1), (800, 1700, -0.4, 0.2),
             (700, 600, 0.1, -1), (900, 2300, 0.2, 0.9)]
    kids = []
    for x, y, dx, dy in spots:
        far = (x + dx * 1500, y + dy * 1500)
        keys = [{"frame": 1, "x": x, "y": y, "alpha": 1, "tween": True, "ease": "in"},
                {"frame": 24, "x": far[0], "y": far[1], "alpha": 0},
                {"frame": 36, "x": far[0], "y": far[1], "alpha": 0, "tween": True, "ease": "out"},
                {"frame": 54, "x": x, "y": y, "alpha": 1}]
        kids.append({"symbol": "gallery_cloud", "scale": 1.6, "x": x, "y": y, "keys": keys})
    return kids


def symbols(stages):
    by_key = {s.key: s for s in stages}
    items = []
    for key, (x, y) in sorted(LAYOUT.items(), key=lambda kv: kv[1][1]):
        if key not in by_key:
            continue
        items.append({"name": "mc_%s" % key, "symbol": "HirakuHako", "x": x, "y": y})
    decorations = [
        {"name": "ie_1", "symbol": "gallery_palms_west", "x": 380, "y": 1700},
        {"name": "ie_2", "symbol": "gallery_palms_east", "x": 1750, "y": 1700},
        {"name": "ie_3", "symbol": "gallery_pier", "x": 1990, "y": 2100},
        {"name": "ie_4", "symbol": "gallery_garland", "x": 880, "y": 560},
    ]
    anim = {"type": "clip", "frames": ANIM_FRAMES, "stops": [OPEN_REST], "stopAtEnd": True,
            "children": [{"symbol": "gallery_island", "scale": 2}] + decorations + items + cloud_children()}
    cx, cy = CENTRE
    zoom = {"type": "clip", "children": [
        {"name": "_anim", "symbol": "gallery_anim"},
        {"name": "_center", "x": cx, "y": cy, "clip": {}}]}
    scene = {"type": "clip", "children": [
        {"symbol": "gallery_sea", "x": -200, "y": -200},
        {"name": "zoomMc", "symbol": "gallery_zoom", "scale": START_SCALE,
         "x": 320 - cx * START_SCALE, "y": 560 - cy * START_SCALE},
        {"name": "back_btn", "symbol": "gallery_back", "x": 20, "y": 22},
    ]}
    back = {"type": "clip", "children": [
        {"symbol": "gallery_back_btn"},
        {"x": 62, "y": 20, "text": {"text": "もどる", "font": "M PLUS Rounded 1c", "size": 30, "bold": True,
                                     "color": "#FFFFFF", "outlineWidth": 4, "outlineColor": INK,
                                     "width": 104, "height": 48}}]}
    return {
        "ViewScene": scene, "gallery_zoom": zoom, "gallery_anim": anim, "gallery_back": back,
        "HirakuHako": {"type": "clip"},
    }


PICTURES = {
    # name: (file, width, height, svg maker)
    "gallery_island": ("island.svg", W // 2, H // 2, island_svg),
    "gallery_sea": ("sea.svg", 1040, 1520, lambda: sea_svg(1040, 1520)),
    "gallery_cloud": ("cloud.svg", 600, 270, cloud_svg),
    "gallery_pier": ("pier.svg", 342, 136, pier_svg),
    "gallery_garland": ("garland.svg", 640, 230, garland_svg),
    "gallery_back_btn": ("back.svg", 168, 92, back_button_svg),
    "gallery_palms_west": ("palms_west.svg", 420, 1000, lambda: palms_svg(
        [(120, 330, 1.2, -1), (300, 420, 1, 1), (150, 980, 1.3, 1), (330, 900, 0.9, -1)], 420, 1000)),
    "gallery_palms_east": ("palms_east.svg", 420, 1000, lambda: palms_svg(
        [(300, 300, 1.1, 1), (110, 380, 0.9, -1), (260, 960, 1.2, -1)], 420, 1000)),
}


def write_all(root, stages, write):
    files, syms = {}, symbols(stages)
    for name, (fname, w, h, make) in PICTURES.items():
        files[fname] = make()
        syms[name] = {"type": "picture", "file": fname, "width": w, "height": h}
    library.write_folder(root, "gallery", files, syms, write)
