"""The art of the in-house web adverts (assets/adverts/library.json and its SVG files).

The code relies on these names and frames:
  Zengamen   the full-screen advert: "mc_haikei" (a black backdrop centred on its origin, its
             opacity set by the code), "anim_loading" (a looping spinner at the page's centre),
             "mc_adFrame" (2 frames: 1 with the Japanese heading, 2 with the English one; holding
             "button_close", which lies outside the page), "mc_adDummy" (an empty clip whose
             position is the 480 x 400 page's top-left corner) and "mc_dummy" (empty)
  Appjisha   the wall: "mc_haikei" and "mc_blackCover" (centred on their origins; the code moves
             them to y 560 and puts the backdrop picture into mc_haikei), "mc_moji" (the title
             picture goes in at its origin), "mc_in" (the 620 x 1000 page area, 100 below the
             top: the code widens and heightens it to the screen), "button_close" (the close
             picture goes in at its origin, above the page area) and "anim_loading"
  JishaH, JishaC, JishaT   the wall's backdrop (880 x 1320, centred by the code), close button
             (96 x 96) and title (512 x 92)
"""

import math

import library
from shapes import document, INK, colour
from title import _n, label

FONT = "M PLUS 2"
SPIN_FRAMES = 24

# The full screen's page: 480 x 400 with its top-left corner here; the frame is centred on (320, 560).
PAGE_X, PAGE_Y, PAGE_W, PAGE_H = 80, 360, 480, 400
FRAME_X, FRAME_Y = 320, 560
# The wall's page area and its close button (outside the area, above it).
WALL_IN_X, WALL_IN_Y, WALL_IN_W, WALL_IN_H = 10, 100, 620, 1000


def spinner(col):
    """Eight dots round a circle, fading round; the clip turns one dot per three frames."""
    dots = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        dots += [["beginFill", col, _n(0.25 + 0.75 * (i + 1) / 8)],
                 ["drawCircle", _n(38 * math.cos(a)), _n(38 * math.sin(a)), _n(7 + i * 0.6)], ["endFill"]]
    keys = [{"frame": 1 + 3 * k, "rotation": 45 * k} for k in range(8)]
    return {"type": "clip", "frames": SPIN_FRAMES,
            "children": [{"shape": dots, "keys": keys}]}


def loading(on_dark):
    """The spinner with its caption: white with an ink outline over the dark backdrop, deep sea on
    the wall's light page area."""
    if on_dark:
        kids = [{"symbol": "Jisha_spinner_light"}] + label("よみこみ中…", 26, "#FFFFFF", 300, outline=4, y=82)
    else:
        kids = [{"symbol": "Jisha_spinner_dark"}] + label("よみこみ中…", 26, colour("deep"), 300, y=82)
    return {"clip": {"children": kids}}


def close_button(r=44):
    """A coral disc with a white cross and a darker lower edge, centred on its origin."""
    shape = [["beginFill", colour("coral-28")], ["drawCircle", 0, 5, r], ["endFill"],
             ["lineStyle", 4, INK], ["beginFill", colour("coral")], ["drawCircle", 0, 0, r], ["endFill"],
             ["lineStyle"], ["beginFill", "#FFFFFF", 0.3], ["drawEllipse", -r * 0.55, -r * 0.8, r * 0.9, r * 0.35],
             ["endFill"],
             ["lineStyle", 10, "#FFFFFF"], ["moveTo", -15, -15], ["lineTo", 15, 15], ["moveTo", 15, -15],
             ["lineTo", -15, 15], ["lineStyle"]]
    return {"clip": {"children": [{"shape": [[c[0]] + [_n(v) if isinstance(v, float) else v for v in c[1:]]
                                             for c in shape]}]}}


def ad_frame():
    """The frame round the page, centred on its origin: a sea panel with its heading, a white well
    under the page and the close button at the top right, outside the page."""
    left, top, w, h = -264, -322, 528, 556
    px, py = PAGE_X - FRAME_X, PAGE_Y - FRAME_Y
    shape = [["beginFill", colour("deep")], ["drawRoundRect", left, top + 8, w, h, 64], ["endFill"],
             ["lineStyle", 4, INK], ["beginFill", colour("sea")], ["drawRoundRect", left, top, w, h, 64], ["endFill"],
             ["lineStyle"], ["beginFill", "#FFFFFF", 0.3], ["drawRoundRect", left + 24, top + 12, w - 140, 14, 14],
             ["endFill"],
             ["lineStyle", 4, INK], ["beginFill", "#FFFFFF"],
             ["drawRoundRect", px - 10, py - 10, PAGE_W + 20, PAGE_H + 20, 24], ["endFill"], ["lineStyle"]]
    heading_y = top + (py - 10 - top) / 2
    kids = [{"shape": shape}]
    kids += [dict(k, frames=[1, 1]) for k in label("おすすめ", 40, "#FFFFFF", 300, outline=6, y=heading_y)]
    kids += [dict(k, frames=[2, 2]) for k in label("Recommended", 38, "#FFFFFF", 300, outline=6, y=heading_y)]
    button = close_button()
    button.update({"name": "button_close", "x": 212, "y": _n(heading_y)})
    kids.append(button)
    return {"type": "clip", "frames": 2, "stops": [1, 2], "children": kids}


def zengamen():
    return {"type": "clip", "children": [
        {"name": "mc_haikei", "x": 320, "y": 560,
         "shape": [["beginFill", "#000000"], ["drawRect", -440, -700, 880, 1400], ["endFill"]]},
        {"name": "mc_dummy", "clip": {"children": []}},
        {"name": "mc_adFrame", "symbol": "Zengamen_adFrame", "x": FRAME_X, "y": FRAME_Y},
        {"name": "mc_adDummy", "clip": {"children": []}, "x": PAGE_X, "y": PAGE_Y},
        dict(loading(True), name="anim_loading", x=PAGE_X + PAGE_W // 2, y=PAGE_Y + PAGE_H // 2),
    ]}


def appjisha():
    area = [["lineStyle", 4, INK], ["beginFill", "#FFFFFF"],
            ["drawRoundRect", 0, 0, WALL_IN_W, WALL_IN_H, 40], ["endFill"], ["lineStyle"]]
    return {"type": "clip", "children": [
        {"name": "mc_haikei", "clip": {"children": []}, "x": 320, "y": 560},
        {"name": "mc_blackCover", "x": 320, "y": 560,
         "shape": [["beginFill", "#000000", 0.18], ["drawRect", -440, -700, 880, 1400], ["endFill"]]},
        {"name": "mc_moji", "clip": {"children": []}, "x": 10, "y": 6},
        {"name": "mc_in", "shape": area, "x": WALL_IN_X, "y": WALL_IN_Y},
        {"name": "button_close", "clip": {"children": []}, "x": 536, "y": 2},
        dict(loading(False), name="anim_loading", x=320, y=WALL_IN_Y + WALL_IN_H // 2),
    ]}


def wall_backdrop():
    """Sky over the lagoon, 880 x 1320 around the design area (drawn at -120, -100)."""
    b = ['<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
         '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (colour("sky"), colour("sea"))]
    b.append('<rect x="-120" y="-100" width="880" height="1320" fill="url(#sky)"/>')
    b.append('<circle cx="560" cy="150" r="120" fill="%s" opacity="0.35"/>' % colour("sun+50"))
    for x, y, s in ((60, 220, 1.2), (380, 330, 0.8), (120, 620, 0.7)):
        b.append('<g transform="translate(%s %s) scale(%s)" opacity="0.8"><path d="M 0 30 Q -4 8 20 8 Q 30 -10 54 2 '
                 'Q 78 -4 80 20 Q 98 24 92 40 L 6 40 Q -6 40 0 30 Z" fill="#FFFFFF"/></g>' % (x, y, s))
    b.append('<ellipse cx="320" cy="1130" rx="520" ry="150" fill="%s"/>' % colour("deep"))
    b.append('<ellipse cx="320" cy="1150" rx="300" ry="70" fill="%s" stroke="#FFFFFF" stroke-width="6"/>'
             % colour("sand"))
    return document(880, 1320, "".join(b), vx=-120, vy=-100)


def wall_close():
    return document(96, 96, (
        '<circle cx="48" cy="51" r="43" fill="%s"/>'
        '<circle cx="48" cy="46" r="43" fill="%s" stroke="%s" stroke-width="4"/>'
        '<ellipse cx="40" cy="22" rx="20" ry="7" fill="#FFFFFF" opacity="0.3"/>'
        '<path d="M32 30 L64 62 M64 30 L32 62" stroke="#FFFFFF" stroke-width="10" stroke-linecap="round"/>'
        % (colour("coral-28"), colour("coral"), INK)))


def wall_title():
    return document(512, 92, (
        '<rect x="4" y="12" width="500" height="76" rx="38" fill="%s"/>'
        '<rect x="4" y="4" width="500" height="76" rx="38" fill="%s" stroke="%s" stroke-width="4"/>'
        '<rect x="30" y="12" width="300" height="10" rx="5" fill="#FFFFFF" opacity="0.45"/>'
        '<text x="254" y="57" font-family="%s" font-weight="bold" font-size="40" fill="%s" '
        'text-anchor="middle">ほかのアプリ</text>' % (colour("wood"), colour("sand"), INK, FONT, INK)))


def art():
    files, symbols = {}, {}

    def pic(name, svg, w, h):
        library.add_picture(files, symbols, name, svg, w, h)

    pic("JishaH", wall_backdrop(), 880, 1320)
    pic("JishaC", wall_close(), 96, 96)
    pic("JishaT", wall_title(), 512, 92)
    symbols["Jisha_spinner_light"] = spinner("#FFFFFF")
    symbols["Jisha_spinner_dark"] = spinner(colour("sea"))
    symbols["Zengamen_adFrame"] = ad_frame()
    symbols["Zengamen"] = zengamen()
    symbols["Appjisha"] = appjisha()
    return files, symbols


def write_all(root, write):
    files, symbols = art()
    library.write_folder(root, "adverts", files, symbols, write)
