"""The art library of the stage select (assets/screens/library.json): the screen's own clip with its
header, panels, buttons and star overlay, the stage boxes, the unlock animation and the four pop-ups,
in the library format of assets/README.md.

The layout figures (where the panels, rows, buttons and pop-up panels stand, the texts) come from
the readable description screens.json beside this file; this module turns them into clips. The
stage pictures themselves (hako_W_S_*, view_W_S_*, zyomae_*, kagi_*, star_*) are the stages' and
the shared library's: the clips here only hold them.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#3A3A4A"
PALETTE = {
    "sea": "#2EA8D8", "deep": "#1B6FA8", "sky": "#BFE9FF", "sand": "#F6E3B4", "palm": "#4CB05A",
    "leaf": "#2E7D3A", "coral": "#FF7A6B", "sun": "#FFC93C", "wood": "#B9794A", "white": "#FFFFFF",
    "ink": INK,
}
FONT = "M PLUS 2"


def colour(name):
    """A palette name, a shade ("wood-30") or tint ("sea+40") of one, or #RRGGBB."""
    if name.startswith("#"):
        return name
    base, sign, amount = name, "", 0
    for s in "+-":
        if s in name:
            base, amount = name.split(s)
            sign, amount = s, int(amount)
    c = PALETTE[base]
    rgb = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    if sign == "+":
        rgb = [round(v + (255 - v) * amount / 100) for v in rgb]
    elif sign == "-":
        rgb = [round(v * (100 - amount) / 100) for v in rgb]
    return "#%02X%02X%02X" % tuple(rgb)


def load_description(path=None):
    with open(path or os.path.join(HERE, "screens.json"), encoding="utf-8") as f:
        return json.load(f)


# --- drawing pieces ---------------------------------------------------------------------------

def rounded(x, y, w, h, r, fill, outline=4, shade=True):
    """A rounded rectangle with an ink outline and, below it, a darker lower edge."""
    d = []
    if shade:
        d += [["lineStyle"], ["beginFill", colour(fill + "-25") if not fill.startswith("#") else fill, 1],
              ["drawRoundRect", x, y + 6, w, h, r], ["endFill"]]
    if outline:
        d.append(["lineStyle", outline, INK])
    d += [["beginFill", colour(fill)], ["drawRoundRect", x, y, w, h, r], ["endFill"], ["lineStyle"]]
    return d


def highlight(x, y, w, h, r):
    """The one soft highlight of a shape: a pale band along its top."""
    return [["beginFill", "#FFFFFF", 0.35], ["drawRoundRect", x + 8, y + 6, w - 16, h * 0.32, r * 0.8], ["endFill"]]


def text(t, w, h, size, color=INK, align="center", bold=True, outline=0, leading=0):
    d = {"text": t, "font": FONT, "size": size, "color": colour(color), "align": align, "bold": bold,
         "width": w, "height": h}
    if outline:
        d["outlineWidth"] = outline
        d["outlineColor"] = INK
    if leading:
        d["leading"] = leading
    if "\n" in t:
        d["multiline"] = True
    return d


def centred_text(t, w, size, **kw):
    """A child text box of width w centred on (0, 0) (the text starts 2 units inside its box)."""
    lines = t.count("\n") + 1
    h = round(size * 1.5 * lines + kw.get("leading", 0) * (lines - 1))
    return {"x": -w / 2, "y": -h / 2 - 2, "text": text(t, w, h, size, **kw)}


def pad(w, h):
    """A transparent tap area centred on the origin."""
    return {"shape": [["beginFill", "#000000", 0], ["drawRect", -w / 2, -h / 2, w, h], ["endFill"]]}


def button_clip(label, w, h, fill, size=34, label_color="white"):
    """A button in the pop-ups' style: the outer clip holds `_btn`, which the code taps."""
    r = min(h, 48)
    face = rounded(-w / 2, -h / 2, w, h, r, fill) + highlight(-w / 2, -h / 2, w, h, r)
    return {"children": [{"name": "_btn", "clip": {"children": [
        {"shape": face},
        centred_text(label, w - 16, size, color=label_color, outline=3 if label_color == "white" else 0),
    ]}}]}


def as_symbol(clip):
    return dict(clip, type="clip")


def scale_in(first, last, close_from=None, close_to=None, extra=None):
    """Keys of a panel that scales up over first..last and, given a close run, down again."""
    keys = [{"frame": first, "scale": 0.3, "alpha": 0, "tween": True, "ease": "out"},
            {"frame": last, "scale": 1, "alpha": 1}]
    if close_from:
        keys += [{"frame": close_from, "tween": True, "ease": "in"},
                 {"frame": close_to, "scale": 0.3, "alpha": 0}]
    return keys


def backdrop_shape():
    return [["beginFill", "#000000", 0.5], ["drawRect", -400, -400, 1440, 1920], ["endFill"]]


def backdrop_keys(first, last, close_from, close_to):
    return [{"frame": first, "alpha": 0, "tween": True, "ease": "out"},
            {"frame": last, "alpha": 1},
            {"frame": close_from, "alpha": 1, "tween": True, "ease": "in"},
            {"frame": close_to, "alpha": 0}]


def blocker(frames):
    """Keeps taps off what lies beneath an open pop-up."""
    return {"frames": frames, "shape": [["beginFill", "#000000", 0], ["drawRect", -400, -400, 1440, 1920],
                                        ["endFill"]]}


def panel_shape(w, h, band=None):
    d = [["beginFill", "#000000", 0.18], ["drawRoundRect", -w / 2 + 6, -h / 2 + 10, w, h, 56], ["endFill"],
         ["lineStyle", 6, INK], ["beginFill", "#FFFFFF"], ["drawRoundRect", -w / 2, -h / 2, w, h, 56], ["endFill"],
         ["lineStyle"]]
    if band:
        d += [["beginFill", colour("sky")], ["drawRoundRect", -w / 2 + 20, -h / 2 + 18, w - 40, band, 32], ["endFill"]]
    return d


def sparkle_child(x, y, dx, dy, first, last, scale=1.0):
    """One sparkle flying from (x, y) by (dx, dy), turning and fading."""
    return {"frames": [first, last], "x": x, "y": y,
            "clip": {"children": [{"symbol": "stage_sparkle", "x": -20, "y": -20}]},
            "keys": [{"frame": first, "scale": 0.2 * scale, "alpha": 1, "tween": True, "ease": "out"},
                     {"frame": first + (last - first) * 2 // 3, "x": x + dx, "y": y + dy, "scale": scale,
                      "rotation": 120, "tween": True, "ease": "in"},
                     {"frame": last, "x": x + dx * 1.15, "y": y + dy * 1.15, "scale": 0.1, "alpha": 0,
                      "rotation": 179}]}


# --- boxes, stars, badges ----------------------------------------------------------------------

def new_badge():
    face = [["lineStyle", 3, INK], ["beginFill", colour("coral")], ["drawRoundRect", -34, -16, 68, 32, 32],
            ["endFill"], ["lineStyle"]]
    return {"type": "clip", "frames": 24, "children": [
        {"x": 0, "y": 0, "clip": {"children": [{"shape": face}, centred_text("NEW", 64, 22, color="white", outline=2)]},
         "keys": [{"frame": 1, "scale": 1, "tween": True, "ease": "inOut"},
                  {"frame": 12, "scale": 1.12, "tween": True, "ease": "inOut"},
                  {"frame": 24, "scale": 1}]},
    ]}


def clear_stamp(size):
    r = size / 2
    face = [["lineStyle", 5, colour("coral-15")], ["beginFill", "#FFFFFF", 0.85], ["drawCircle", 0, 0, r],
            ["endFill"], ["lineStyle", 2, colour("coral-15")], ["drawCircle", 0, 0, r - 7], ["lineStyle"]]
    mark = {"clip": {"children": [{"shape": face},
                                  centred_text("CLEAR", size + 10, max(22, round(size * 0.27)), color="coral-15")]},
            "frames": [2, 14], "rotation": -14,
            "keys": [{"frame": 2, "scale": 2.4, "alpha": 0, "tween": True, "ease": "in"},
                     {"frame": 6, "scale": 0.88, "alpha": 1, "tween": True, "ease": "out"},
                     {"frame": 9, "scale": 1.1, "tween": True, "ease": "inOut"},
                     {"frame": 12, "scale": 1}]}
    return {"type": "clip", "frames": 14, "stops": [1], "stopAtEnd": True, "children": [mark]}


def hako_mc(lay):
    w, h = lay["box"]
    lock = lay["padlock"]
    return {"type": "clip", "children": [
        {"name": "hako_mc", "clip": {"children": [{"symbol": "hako_1_1_1", "x": -w / 2, "y": -h}]}},
        {"name": "kagi_mc", "symbol": "ZyomaeMC", "x": lock[0], "y": lock[1]},
        {"name": "new_mc", "symbol": "HakoMC_new", "x": lay["new"][0], "y": lay["new"][1]},
        {"name": "clear_mc", "symbol": "HakoMC_clear", "x": 0, "y": -h / 2},
    ]}


def hako_mc31(lay):
    w, h = lay["final_box"]
    # The silhouette shown before the reveal lies wholly behind the box's body.
    qw, qh = w - 40, h - 60
    outline = [["lineStyle", 4, INK, 0.45], ["beginFill", "#FFFFFF", 0.35],
               ["drawRoundRect", -qw / 2, -qh / 2 + 22, qw, qh, 40], ["endFill"], ["lineStyle"]]
    plate_w, plate_y = 220, lay["final_count_y"]
    plate = rounded(-plate_w / 2, plate_y - 30, plate_w, 60, 30, "sand")
    children = [
        {"clip": {"children": [{"shape": outline}, dict(centred_text("？", 160, 100, color="#FFFFFF", outline=4),
                                                        y=-60)]}},
        {"name": "hako_mc", "clip": {"children": [{"symbol": "hako_7_1_1", "x": -w / 2, "y": -h / 2}]}},
    ]
    for i, (x, y) in enumerate(lay["final_padlocks"], start=1):
        children.append({"name": "kagi_mc_%d" % i, "symbol": "ZyomaeMC", "x": x, "y": y})
    children += [
        {"shape": plate},
        {"x": -plate_w / 2 + 12, "y": plate_y - 20, "text": text("のこり", 90, 40, 26, align="left")},
        {"name": "kansei_do", "x": -plate_w / 2 + 96, "y": plate_y - 22,
         "text": text("３０コ", 112, 44, 30, color="deep", align="right")},
        {"name": "new_mc", "symbol": "HakoMC_new", "x": -w / 2 + 40, "y": -h / 2 + 16, "scale": 1.4},
        {"name": "clear_mc", "symbol": "HakoMC_clear", "scale": 2},
    ]
    return {"type": "clip", "children": children}


def zyomae_mc():
    return {"type": "clip", "children": [{"symbol": "zyomae_1", "x": -28, "y": -34}]}


def select_star():
    return {"type": "clip", "children": [{"symbol": "star_1", "x": -16, "y": -16}]}


# --- the unlock animation ----------------------------------------------------------------------

def key_clip(kind):
    """The key of a kind flies in from above, turns in the padlock and pops (frame 45)."""
    key = {"clip": {"children": [{"symbol": "kagi_%d" % kind, "x": -32, "y": -32}]},
           "keys": [{"frame": 1, "x": -20, "y": -190, "scale": 1.7, "rotation": -40, "alpha": 0,
                     "tween": True, "ease": "out"},
                    {"frame": 8, "alpha": 1, "y": -170, "tween": True, "ease": "inOut"},
                    {"frame": 26, "x": 0, "y": 6, "scale": 1.05, "rotation": 0, "tween": True, "ease": "inOut"},
                    {"frame": 30, "y": 12, "scale": 0.95, "tween": True, "ease": "inOut"},
                    {"frame": 38, "rotation": 90, "tween": True, "ease": "in"},
                    {"frame": 45, "scale": 1.5, "alpha": 0, "rotation": 90}]}
    ring = {"frames": [38, 56],
            "shape": [["lineStyle", 6, colour("sun")], ["drawCircle", 0, 0, 30], ["lineStyle"]],
            "keys": [{"frame": 38, "scale": 0.4, "alpha": 0, "tween": True, "ease": "out"},
                     {"frame": 45, "scale": 1.3, "alpha": 1, "tween": True, "ease": "out"},
                     {"frame": 56, "scale": 2.2, "alpha": 0}]}
    sparks = [sparkle_child(0, 0, dx, dy, 44, 58, 0.8) for dx, dy in ((-46, -40), (48, -34), (0, -62), (-30, 36), (34, 40))]
    return {"type": "clip", "frames": 60, "stopAtEnd": True, "children": [key, ring] + sparks}


def burst_clip(lay):
    """The box bursts open: a ring of light, sparkles flying out with a bounce, and a word. It waits
    on frame 2, where nothing of it shows yet, while the key flies in."""
    cx, cy = lay["burst_centre"]
    ring = {"frames": [2, 20], "x": cx, "y": cy,
            "shape": [["lineStyle", 10, colour("sun+40")], ["drawCircle", 0, 0, 60], ["lineStyle"]],
            "keys": [{"frame": 2, "scale": 0.2, "alpha": 0, "tween": True, "ease": "out"},
                     {"frame": 3, "scale": 0.35, "alpha": 1, "tween": True, "ease": "out"},
                     {"frame": 20, "scale": 2.4, "alpha": 0}]}
    glow = {"frames": [2, 14], "x": cx, "y": cy,
            "shape": [["beginFill", "#FFFFFF", 0.8], ["drawCircle", 0, 0, 70], ["endFill"]],
            "keys": [{"frame": 2, "scale": 0.3, "alpha": 0, "tween": True, "ease": "out"},
                     {"frame": 3, "scale": 0.45, "alpha": 1, "tween": True, "ease": "out"},
                     {"frame": 14, "scale": 1.6, "alpha": 0}]}
    sparks = []
    import math
    for i in range(10):
        a = math.radians(i * 36 + 18)
        dist = 120 if i % 2 else 90
        sparks.append(sparkle_child(cx, cy, round(math.cos(a) * dist), round(math.sin(a) * dist), 3, 26,
                                    1.3 if i % 2 else 1.0))
    # Small enough, and a little right of the burst, to stay on the screen over a box at either edge.
    word = {"frames": [4, 32], "x": cx + 12, "y": cy - 100,
            "clip": {"children": [centred_text("オープン！", 130, 24, color="sun", outline=4)]},
            "keys": [{"frame": 4, "scale": 0.2, "alpha": 0, "tween": True, "ease": "out"},
                     {"frame": 9, "scale": 1.1, "alpha": 1, "tween": True, "ease": "inOut"},
                     {"frame": 13, "scale": 0.92, "tween": True, "ease": "inOut"},
                     {"frame": 16, "scale": 1, "tween": True, "ease": "in"},
                     {"frame": 27, "y": cy - 112},
                     {"frame": 28, "tween": True, "ease": "in"},
                     {"frame": 32, "alpha": 0, "y": cy - 130}]}
    return {"type": "clip", "frames": 34, "stops": [1], "stopAtEnd": True, "children": [glow, ring] + sparks + [word]}


# --- the screen --------------------------------------------------------------------------------

def sound_switch():
    """The sound switch: rests on 12 while on, on 1 while off; the on-run 1-12, the off-run 13-24
    (the screen sends its last frame back to frame 1, where it rests: a stop on frame 1 would
    also stop the on-run before it starts)."""
    track = [["lineStyle", 4, INK], ["beginFill", colour("ink+55")], ["drawRoundRect", -58, -28, 116, 56, 56],
             ["endFill"], ["lineStyle"]]
    on_track = [["lineStyle", 4, INK], ["beginFill", colour("palm")], ["drawRoundRect", -58, -28, 116, 56, 56],
                ["endFill"], ["lineStyle"]]
    knob = [["beginFill", "#000000", 0.2], ["drawCircle", 0, 4, 22], ["endFill"],
            ["lineStyle", 4, INK], ["beginFill", "#FFFFFF"], ["drawCircle", 0, 0, 22], ["endFill"], ["lineStyle"]]
    on_keys = [{"frame": 1, "alpha": 0, "tween": True, "ease": "inOut"}, {"frame": 12, "alpha": 1},
               {"frame": 13, "alpha": 1, "tween": True, "ease": "inOut"}, {"frame": 24, "alpha": 0}]
    off_keys = [{"frame": 1, "alpha": 1, "tween": True, "ease": "inOut"}, {"frame": 12, "alpha": 0},
                {"frame": 13, "alpha": 0, "tween": True, "ease": "inOut"}, {"frame": 24, "alpha": 1}]
    return {"type": "clip", "frames": 24, "stops": [12], "children": [
        pad(132, 96),
        {"shape": track},
        {"shape": on_track, "keys": on_keys},
        {"x": -30, "y": 0, "clip": {"children": [centred_text("ON", 56, 22, color="white", outline=2)]}, "keys": on_keys},
        {"x": 28, "y": 0, "clip": {"children": [centred_text("OFF", 60, 22, color="white", outline=2)]}, "keys": off_keys},
        {"clip": {"children": [{"shape": knob}]},
         "keys": [{"frame": 1, "x": -30, "tween": True, "ease": "inOut"}, {"frame": 12, "x": 30},
                  {"frame": 13, "x": 30, "tween": True, "ease": "inOut"}, {"frame": 24, "x": -30}]},
        {"x": 0, "y": -44, "clip": {"children": [centred_text("サウンド", 130, 22)]}},
    ]}


def press_run(face_children, frames=8):
    """A button with a press run from frame 2 that settles back on frame 1."""
    return {"type": "clip", "frames": frames, "stops": [1], "children": [
        {"clip": {"children": face_children},
         "keys": [{"frame": 1, "scale": 1}, {"frame": 2, "scale": 1, "tween": True, "ease": "out"},
                  {"frame": 3, "scale": 0.86, "tween": True, "ease": "inOut"},
                  {"frame": 6, "scale": 1.07, "tween": True, "ease": "inOut"},
                  {"frame": frames, "scale": 1}]},
    ]}


def arrow_button(direction):
    r = 48
    face = [["beginFill", colour("deep"), 1], ["drawCircle", 0, 6, r], ["endFill"],
            ["lineStyle", 4, INK], ["beginFill", colour("sea")], ["drawCircle", 0, 0, r], ["endFill"], ["lineStyle"],
            ["beginFill", "#FFFFFF", 0.3], ["drawEllipse", -28, -40, 56, 26], ["endFill"]]
    s = -1 if direction == 1 else 1
    arrow = [["lineStyle", 4, INK], ["beginFill", "#FFFFFF"],
             ["moveTo", s * 22, 0], ["lineTo", -s * 10, -24], ["lineTo", -s * 10, -10], ["lineTo", -s * 24, -10],
             ["lineTo", -s * 24, 10], ["lineTo", -s * 10, 10], ["lineTo", -s * 10, 24], ["lineTo", s * 22, 0],
             ["endFill"], ["lineStyle"]]
    return press_run([{"shape": face}, {"shape": arrow}])


def gallery_button(lay):
    w, h = lay["view_btn_size"]
    face = rounded(-w / 2, -h / 2, w, h, 44, "palm") + highlight(-w / 2, -h / 2, w, h, 40)
    return {"type": "clip", "children": [
        {"shape": face},
        {"x": -w / 2 + 10, "y": -h / 2 + 8, "text": text("ギャラリー", w - 20, 44, 32, color="white", outline=3)},
        {"name": "kansei_do", "x": -w / 2 + 10, "y": -4,
         "text": text("０/３０", w - 20, 42, 28, color="white", outline=3)},
    ]}


def osusume_button(lay):
    w, h = lay["osusume_size"]
    face = rounded(-w / 2, -h / 2, w, h, 36, "coral") + highlight(-w / 2, -h / 2, w, h, 30)
    return {"type": "clip", "children": [
        {"shape": face},
        {"x": -w / 2 + 4, "y": -h / 2 + 4, "text": text("おすすめ\nアプリ", w - 8, h - 4, 24, color="white",
                                                         outline=3, leading=-4)},
    ]}


def header(lay):
    h = lay["header_height"]
    band = [["beginFill", colour("wood-20")], ["drawRect", -200, -300, 1040, 300 + h + 8], ["endFill"],
            ["beginFill", colour("sand")], ["drawRect", -200, -300, 1040, 300 + h], ["endFill"],
            ["beginFill", "#FFFFFF", 0.35], ["drawRect", -200, 8, 1040, 18], ["endFill"]]
    children = [{"shape": band}]
    kx, ky, gap = lay["keys_x"], h / 2, lay["keys_gap"]
    shelf = rounded(kx - 18, ky - 34, gap * 3 + 6, 68, 34, "white", outline=3, shade=False)
    children.append({"shape": shelf})
    for i in range(3):
        x = kx + i * gap
        children.append({"symbol": "kagi_%d" % (i + 1), "x": x - 10, "y": ky - 28, "scale": 0.875})
        children.append({"name": "kagi_txt_%d" % (i + 1), "x": x + 44, "y": ky - 22,
                         "text": text("×1", gap - 50, 44, 30, align="left")})
    sx, sy = lay["sound_btn"]
    ox, oy = lay["osusume_btn"]
    children.append({"name": "soundBtn", "symbol": "SelectScene_sound", "x": sx, "y": sy - 0})
    children.append({"name": "osusumeBtn", "symbol": "SelectScene_osusume", "x": ox, "y": oy})
    return {"type": "clip", "children": children}


def ground(lay):
    """The lagoon: sky, a far island, the sea and the sand, beyond the design area on every side."""
    sea_y, sand_y = lay["sea_y"], lay["sand_y"]
    d = [["beginFill", colour("sky")], ["drawRect", -200, -300, 1040, sea_y + 300], ["endFill"],
         ["beginFill", "#FFFFFF", 0.7], ["drawEllipse", 40, 250, 150, 44], ["drawEllipse", 420, 200, 180, 50], ["endFill"],
         ["beginFill", colour("sea")], ["drawRect", -200, sea_y, 1040, sand_y - sea_y + 40], ["endFill"],
         ["beginFill", colour("sea+30")], ["drawRect", -200, sea_y, 1040, 10],
         ["drawEllipse", 60, sea_y + 70, 120, 12], ["drawEllipse", 400, sea_y + 140, 160, 12],
         ["drawEllipse", 180, sea_y + 230, 140, 10], ["endFill"],
         ["beginFill", colour("palm")], ["drawEllipse", 470, sea_y - 30, 220, 60], ["endFill"],
         ["beginFill", colour("sand")], ["drawRect", -200, sand_y, 1040, 1520 - sand_y], ["endFill"],
         ["beginFill", colour("sand-8")], ["drawEllipse", 40, sand_y + 60, 200, 30],
         ["drawEllipse", 380, sand_y + 120, 220, 34], ["endFill"],
         ["beginFill", "#FFFFFF", 0.8], ["drawEllipse", -200, sand_y - 14, 1040, 28], ["endFill"]]
    return {"shape": d}


def shelf(y):
    """The wooden shelf a row of boxes stands on."""
    return {"shape": [["beginFill", colour("wood-35")], ["drawRoundRect", -306, y + 4, 612, 22, 18], ["endFill"],
                      ["lineStyle", 4, INK], ["beginFill", colour("wood")], ["drawRoundRect", -306, y - 2, 612, 20, 18],
                      ["endFill"], ["lineStyle"]]}


def stage_panel(lay, first_world):
    children = []
    for row in range(3):
        children.append(shelf(lay["row_y"][row]))
    for row in range(3):
        for col in range(5):
            w = first_world + row
            children.append({"name": "btn_%d_%d" % (w, col + 1), "symbol": "HakoMC",
                             "x": lay["col_x"][col], "y": lay["row_y"][row]})
    for row in range(3):
        children.append({"x": -300, "y": lay["row_y"][row] - lay["box"][1] - 40,
                         "text": text("ワールド%d" % (first_world + row), 200, 36, 22, color="deep", align="left")})
    return {"type": "clip", "children": children}


def final_panel(lay):
    return {"type": "clip", "children": [
        {"x": -260, "y": lay["final_title_y"], "text": text("さいごの ステージ", 520, 50, 34, color="white", outline=4)},
        {"name": "btn_31", "symbol": "HakoMC31"},
    ]}


def star_overlay(lay):
    children = []
    for row in range(3):
        for col in range(5):
            p = row * 5 + col + 1
            for j in range(3):
                children.append({"name": "no_%d_%d" % (p, j + 1), "symbol": "SelectStar",
                                 "x": lay["col_x"][col] + lay["star_dx"][j], "y": lay["row_y"][row] + lay["star_dy"]})
    return {"type": "clip", "children": children}


def index_mc(lay):
    w = 150
    return {"type": "clip", "children": [
        {"shape": rounded(-w / 2, -26, w, 52, 26, "white", outline=3, shade=False)},
        {"name": "index_txt", "x": -w / 2, "y": -22, "text": text("1/3", w, 44, 30)},
    ]}


def view_badge():
    face = [["lineStyle", 3, INK], ["beginFill", colour("coral")], ["drawRoundRect", -40, -20, 80, 40, 40],
            ["endFill"], ["lineStyle"]]
    return {"type": "clip", "frames": 16, "stopAtEnd": True, "children": [
        {"clip": {"children": [{"shape": face}, centred_text("NEW", 76, 24, color="white", outline=2)]},
         "keys": [{"frame": 1, "scale": 0.3, "tween": True, "ease": "out"},
                  {"frame": 6, "scale": 1.25, "tween": True, "ease": "inOut"},
                  {"frame": 10, "scale": 0.9, "tween": True, "ease": "inOut"},
                  {"frame": 16, "scale": 1}]},
    ]}


def select_scene(lay):
    px, py = lay["panel"]
    vx, vy = lay["view_btn"]
    return {"type": "clip", "children": [
        ground(lay),
        {"name": "dummy", "clip": {"children": []}},
        {"name": "itiran_1", "symbol": "SelectScene_itiran_1", "x": px, "y": py},
        {"name": "itiran_2", "symbol": "SelectScene_itiran_2", "x": 3000, "y": py, "visible": False},
        {"name": "itiran_3", "symbol": "SelectScene_itiran_3", "x": 3000, "y": py, "visible": False},
        {"name": "itiran_no", "symbol": "SelectScene_itiran_no", "x": px, "y": py},
        {"name": "index_mc", "symbol": "SelectScene_index", "x": lay["index"][0], "y": lay["index"][1]},
        {"name": "headerMC", "symbol": "SelectScene_header"},
        {"name": "view_btn", "symbol": "SelectScene_view", "x": vx, "y": vy},
        {"name": "view_new", "symbol": "SelectScene_view_new", "x": vx + lay["view_new_dx"], "y": vy - 48},
        {"name": "moveBtn_1", "symbol": "SelectScene_move_1", "x": lay["move_btn_x"][0], "y": vy},
        {"name": "moveBtn_2", "symbol": "SelectScene_move_2", "x": lay["move_btn_x"][1], "y": vy},
    ]}


# --- the pop-ups -------------------------------------------------------------------------------

def info_header(w, band_y, number="No.01", name="ステージ"):
    """no_mc.no_txt and name_txt on the panel's top band."""
    return [
        {"name": "no_mc", "x": -w / 2 + 36, "y": band_y, "clip": {"children": [
            {"name": "no_txt", "x": 0, "y": 0, "text": text(number, 140, 48, 30, color="deep", align="left")}]}},
        {"name": "name_txt", "x": -w / 2 + 170, "y": band_y - 2, "text": text(name, w - 210, 52, 36, align="left")},
    ]


def stage_pop(lay):
    p = lay["stage_pop"]
    w, h = p["size"]
    cx, cy = p["centre"]
    top = -h / 2
    s3 = {"type": "clip", "children": info_header(w, top + 28) + [
        {"shape": [["lineStyle", 4, INK], ["beginFill", colour("sky+40")],
                   ["drawRoundRect", -218, p["picture_y"] - 168, 436, 336, 24], ["endFill"], ["lineStyle"]]},
        {"name": "_haikei", "y": p["picture_y"], "clip": {"children": [{"symbol": "haikei_1", "x": -210, "y": -160}]}},
        {"x": -200, "y": p["count_y"] - 24, "text": text("くみたて", 170, 48, 28, align="right")},
        {"name": "nokori_txt", "x": -10, "y": p["count_y"] - 28, "text": text("0/0", 220, 56, 38, color="deep", align="left")},
    ]}
    hatena = {"type": "clip", "frames": 14, "stops": [1], "stopAtEnd": True, "children": [
        {"name": "_anim", "clip": {"children": [{"symbol": "view_1_1_3", "x": -248, "y": -218}]},
         "keys": [{"frame": 1, "scale": 1}, {"frame": 2, "scale": 0.2, "alpha": 0, "tween": True, "ease": "out"},
                  {"frame": 8, "scale": 1.08, "alpha": 1, "tween": True, "ease": "inOut"},
                  {"frame": 11, "scale": 0.97, "tween": True, "ease": "inOut"},
                  {"frame": 14, "scale": 1}]},
    ]}
    haikei = {"type": "clip", "frames": 54, "stops": [1, 48], "stopAtEnd": True, "children": [
        {"shape": backdrop_shape(), "alpha": 0, "keys": backdrop_keys(2, 6, 49, 53)}]}
    bx = p["buttons_dx"]
    by = cy + p["buttons_y"]
    children = [
        {"name": "_haikei", "symbol": "StagePop_haikei"},
        blocker([2, 53]),
        {"frames": [2, 53], "x": cx, "y": cy, "shape": panel_shape(w, h, band=72), "keys": scale_in(2, 7, 49, 53)},
        {"name": "s3", "symbol": "StagePop_s3", "x": cx, "y": cy,
         "keys": [{"frame": 1}, {"frame": 49, "tween": True, "ease": "in"}, {"frame": 53, "scale": 0.3, "alpha": 0}]},
        {"name": "hatena", "symbol": "StagePop_hatena", "x": cx, "y": cy + p["picture_y"], "scale": p["picture_scale"]},
        {"name": "_tyuibun", "frames": [9, 48], "x": cx - w / 2 + 30, "y": cy + p["note_y"],
         "text": text(p["note"], w - 60, 40, 24, color="ink+25")},
        {"name": "s5", "symbol": "StagePop_start", "x": cx + bx, "y": by,
         "keys": [{"frame": 1}, {"frame": 43, "scale": 0.5, "tween": True, "ease": "out"}, {"frame": 47, "scale": 1}]},
        {"name": "s6", "symbol": "StagePop_close", "x": cx - bx, "y": by,
         "keys": [{"frame": 1}, {"frame": 43, "scale": 0.5, "tween": True, "ease": "out"}, {"frame": 47, "scale": 1}]},
    ]
    return {
        "StagePop": {"type": "clip", "frames": 54, "stops": [1], "children": children},
        "StagePop_haikei": haikei,
        "StagePop_s3": s3,
        "StagePop_hatena": hatena,
        "StagePop_start": as_symbol(button_clip("スタート", 220, 96, "palm")),
        "StagePop_close": as_symbol(button_clip("もどる", 220, 96, "sea")),
    }


def key_panel(size=110):
    r = size / 2
    return {"type": "clip", "children": [
        {"shape": rounded(-r, -r, size, size, 28, "sand", outline=3)},
        {"name": "kagi_mc", "scale": 1.2, "clip": {"children": [{"symbol": "kagi_1", "x": -32, "y": -32}]}},
    ]}


def unlock_pop(lay, final):
    """KaihoPop, or TKaihoPop when final: 39 frames, input frame 33, close run 34-39."""
    p = lay["final_pop" if final else "kaiho_pop"]
    name = "TKaihoPop" if final else "KaihoPop"
    w, h = p["size"]
    cx, cy = p["centre"]
    top = -h / 2
    s3_children = info_header(w, top + 28, "No.???" if final else "No.01", "???" if final else "ステージ") + [
        {"x": -w / 2 + 20, "y": p["ask_y"] - 24, "text": text(p["ask"], w - 40, 50, 30)},
    ]
    bx = p["buttons_dx"]
    by = cy + p["buttons_y"]
    children = [
        {"frames": [2, 38], "shape": backdrop_shape(), "keys": backdrop_keys(2, 6, 34, 38)},
        blocker([2, 38]),
        {"frames": [2, 38], "x": cx, "y": cy, "shape": panel_shape(w, h, band=72), "keys": scale_in(2, 7, 34, 38)},
        {"name": "s3", "symbol": name + "_s3", "x": cx, "y": cy,
         "keys": [{"frame": 1}, {"frame": 34, "tween": True, "ease": "in"}, {"frame": 38, "scale": 0.3, "alpha": 0}]},
    ]
    bx0, by0 = p["box"]
    box = {"name": "hako_mc", "symbol": "HakoMC31" if final else "HakoMC", "x": cx + bx0, "y": cy + by0,
           "scale": p["box_scale"],
           "keys": [{"frame": 1}, {"frame": 2, "scale": p["box_scale"] * 0.3, "alpha": 0, "tween": True, "ease": "out"},
                    {"frame": 8, "scale": p["box_scale"] * 1.06, "alpha": 1, "tween": True, "ease": "inOut"},
                    {"frame": 11, "scale": p["box_scale"]}]}
    children.append(box)
    if final:
        for i, (kx, ky) in enumerate(p["key_panels"], start=1):
            ks = p["key_scale"]
            children.append({"name": "syurui_mc_%d" % i, "symbol": "KaihoPop_syurui", "x": cx + kx, "y": cy + ky,
                             "scale": ks,
                             "keys": [{"frame": 1}, {"frame": 2 + 2 * i, "scale": 0.3 * ks, "alpha": 0, "tween": True,
                                                     "ease": "out"},
                                      {"frame": 10 + 2 * i, "scale": ks, "alpha": 1}]})
    else:
        kx, ky = p["key_panel"]
        children.append({"name": "syurui_mc", "symbol": "KaihoPop_syurui", "x": cx + kx, "y": cy + ky,
                         "keys": [{"frame": 1}, {"frame": 4, "scale": 0.3, "alpha": 0, "tween": True, "ease": "out"},
                                  {"frame": 12, "scale": 1, "alpha": 1}]})
        children.append({"frames": [9, 33], "x": cx + kx - 80, "y": cy + ky + 62,
                         "text": text("1こ つかう", 160, 40, 24, color="deep")})
    children += [
        {"name": "s5", "symbol": name + "_ok", "x": cx + bx, "y": by,
         "keys": [{"frame": 1}, {"frame": 29, "scale": 0.5, "tween": True, "ease": "out"}, {"frame": 32, "scale": 1}]},
        {"name": "s6", "symbol": "KaihoPop_close", "x": cx - bx, "y": by,
         "keys": [{"frame": 1}, {"frame": 29, "scale": 0.5, "tween": True, "ease": "out"}, {"frame": 32, "scale": 1}]},
    ]
    out = {name: {"type": "clip", "frames": 39, "stops": [1], "children": children},
           name + "_s3": {"type": "clip", "children": s3_children},
           name + "_ok": as_symbol(button_clip("ひらく", 220, 96, "sun", label_color="ink"))}
    if not final:
        out["KaihoPop_syurui"] = key_panel()
        out["KaihoPop_close"] = as_symbol(button_clip("もどる", 220, 96, "sea"))
    return out


def review_pop(lay):
    p = lay["review_pop"]
    w, h = p["size"]
    cx, cy = p["centre"]
    intro = {"type": "clip", "frames": 19, "stopAtEnd": True, "children": [
        {"y": -60, "clip": {"children": [centred_text("★", 160, 110, color="sun", outline=4)]},
         "keys": [{"frame": 1, "scale": 0.2, "tween": True, "ease": "out"},
                  {"frame": 8, "scale": 1.2, "tween": True, "ease": "inOut"},
                  {"frame": 12, "scale": 0.95, "rotation": -8, "tween": True, "ease": "inOut"},
                  {"frame": 16, "scale": 1, "rotation": 0}]},
        {"frames": [6, 19], "y": 80, "clip": {"children": [centred_text("いつも あそんでくれて\nありがとう！", w - 60, 30,
                                                                          leading=6)]},
         "keys": [{"frame": 6, "alpha": 0, "tween": True}, {"frame": 11, "alpha": 1}]},
    ]}
    follow_frames = p["follow_frames"]
    stars = [{"symbol": "star_2", "x": dx - 26, "y": -226 - (10 if dx == 0 else 0), "scale": 1.6} for dx in (-80, 0, 80)]
    question = {"type": "clip", "frames": follow_frames, "stops": [1], "stopAtEnd": True, "children": stars + [
        {"frames": 1, "y": p["question_y"], "clip": {"children": [centred_text(p["question"], w - 60, 30, leading=8)]}},
        {"name": "one_a", "frames": 1, "clip": {"children": [
            {"name": "btn_review", "x": p["answer_dx"], "y": p["answers_y"], "clip": button_clip("ひょうかする", 240, 96, "palm", 30)["children"][0]["clip"]},
            {"name": "btn_sinai", "x": -p["answer_dx"], "y": p["answers_y"], "clip": button_clip("あとで", 200, 96, "sea", 30)["children"][0]["clip"]},
        ]}},
        {"name": "two_a", "frames": [2, follow_frames], "y": p["question_y"],
         "clip": {"children": [centred_text(p["declined"], w - 60, 32, leading=8)]},
         "keys": [{"frame": 2, "alpha": 0, "scale": 0.6, "tween": True, "ease": "out"}, {"frame": 7, "alpha": 1, "scale": 1}]},
        {"name": "two_b", "frames": [2, follow_frames], "y": p["question_y"],
         "clip": {"children": [centred_text(p["reviewed"], w - 60, 32, leading=8)]},
         "keys": [{"frame": 2, "alpha": 0, "scale": 0.6, "tween": True, "ease": "out"}, {"frame": 7, "alpha": 1, "scale": 1}]},
        {"name": "btn_ok", "y": p["answers_y"],
         "clip": button_clip("OK", 200, 96, "palm")["children"][0]["clip"],
         "keys": [{"frame": 1, "visible": False}, {"frame": 2, "visible": True, "alpha": 0, "tween": True},
                  {"frame": follow_frames, "alpha": 1}]},
    ]}
    children = [
        {"frames": [1, 26], "shape": backdrop_shape(), "keys": backdrop_keys(1, 5, 21, 26)},
        blocker([1, 26]),
        {"frames": [1, 26], "x": cx, "y": cy, "shape": panel_shape(w, h), "keys": scale_in(1, 6, 21, 26)},
        {"name": "_anim2", "symbol": "ReviewPop_intro", "x": cx, "y": cy},
        {"name": "_anim", "symbol": "ReviewPop_question", "x": cx, "y": cy,
         "keys": [{"frame": 1}, {"frame": 21, "tween": True, "ease": "in"}, {"frame": 26, "scale": 0.3, "alpha": 0}]},
    ]
    return {"ReviewPop": {"type": "clip", "frames": 27, "stops": [], "children": children},
            "ReviewPop_intro": intro,
            "ReviewPop_question": question}


def library(lay):
    symbols = {
        "ZyomaeMC": zyomae_mc(),
        "HakoMC_new": new_badge(),
        "HakoMC_clear": clear_stamp(lay["stamp"]),
        "HakoMC": hako_mc(lay),
        "HakoMC31": hako_mc31(lay),
        "SelectStar": select_star(),
        "kaihoAnim_0": burst_clip(lay),
        "kaihoAnim_1": key_clip(1),
        "kaihoAnim_2": key_clip(2),
        "kaihoAnim_3": key_clip(3),
        "SelectScene_sound": sound_switch(),
        "SelectScene_osusume": osusume_button(lay),
        "SelectScene_header": header(lay),
        "SelectScene_view": gallery_button(lay),
        "SelectScene_view_new": view_badge(),
        "SelectScene_move_1": arrow_button(1),
        "SelectScene_move_2": arrow_button(2),
        "SelectScene_index": index_mc(lay),
        "SelectScene_itiran_1": stage_panel(lay, 1),
        "SelectScene_itiran_2": stage_panel(lay, 4),
        "SelectScene_itiran_3": final_panel(lay),
        "SelectScene_itiran_no": star_overlay(lay),
        "SelectScene": select_scene(lay),
    }
    symbols.update(stage_pop(lay))
    symbols.update(unlock_pop(lay, False))
    symbols.update(unlock_pop(lay, True))
    symbols.update(review_pop(lay))
    return {"symbols": symbols}


def library_text(lay):
    return json.dumps(library(lay), ensure_ascii=False, indent=1, sort_keys=True) + "\n"


def write_all(root, write, description=None):
    """Writes assets/screens/library.json through write(path, text)."""
    lay = load_description(description)
    write(os.path.join(root, "assets", "screens", "library.json"), library_text(lay))
