"""The art library of the stages (assets/stages/library.json) and of the shared pictures
(assets/shared/library.json), in the library format of assets/README.md, with their SVG files.

Per stage W_S the game composes these names:
  parts_W_S_P       picture of part P (look-alike parts share their original's file)
  runner_W_S        the parts strip: one child "parts_P" per part, centred on its slot
  anser_W_S         the assembly: "_guide", then per place "kage_P" (shadow) and "ans_P"
  clear_W_S         the finished object: "_haikei", its layers and "_anim1".."_anim4"
  hako_W_S_1, _2    the stage box, locked and unlocked
  view_W_S_1.._3    the kit box locked, the kit box, the finished object
  p_haikei_W_S      the finished object's backdrop
All clips of a stage have their origin at the bottom centre of the finished object.
"""

import json
import math
import os
import random

import backdrops
import pictures
from pictures import ORIGIN, CANVAS, part_box

CLEAR_FRAMES = 48
STRIP_SLOT = 176       # units between two slots of the strip
STRIP_FIT = 150        # a part is shown at most this big on the strip
STRIP_MARGIN = 110     # from the strip's left edge to the first slot
HAKO = (116, 100)
VIEW = (228, 172)


def _r(v):
    v = round(v, 2)
    return int(v) if float(v).is_integer() else v


def centred(symbol, w, h, scale=1.0):
    """A child showing a picture centred on its clip's origin."""
    c = {"symbol": symbol, "x": _r(-w * scale / 2), "y": _r(-h * scale / 2)}
    if scale != 1:
        c["scale"] = _r(scale)
    return c


def bounce_keys():
    """The finished object's hop when it starts: squash, stretch, settle."""
    return [
        {"frame": 1, "tween": True, "ease": "inOut"},
        {"frame": 5, "scaleX": 1.07, "scaleY": 0.92, "tween": True, "ease": "inOut"},
        {"frame": 11, "scaleX": 0.96, "scaleY": 1.06, "y": -18, "tween": True, "ease": "inOut"},
        {"frame": 17, "scaleX": 1.03, "scaleY": 0.97, "y": 0, "tween": True, "ease": "inOut"},
        {"frame": 22, "scaleX": 1, "scaleY": 1},
    ]


def motion_keys(motion, amp, y=0):
    """Keys of a moving group's pivot child, which stands at height y."""
    if motion == "spin":
        return 24, [{"frame": 1, "rotation": 0, "tween": True}, {"frame": 24, "rotation": 345}]
    if motion == "sway":
        # from rest, so that frame 1 of the finished object is its still picture
        return 24, [{"frame": 1, "rotation": 0, "tween": True, "ease": "out"},
                    {"frame": 7, "rotation": amp, "tween": True, "ease": "inOut"},
                    {"frame": 19, "rotation": -amp, "tween": True, "ease": "in"},
                    {"frame": 24, "rotation": _r(-amp * 0.2)}]
    if motion == "bob":
        return 24, [{"frame": 1, "y": _r(y), "tween": True, "ease": "inOut"},
                    {"frame": 12, "y": _r(y - amp), "tween": True, "ease": "inOut"},
                    {"frame": 24, "y": _r(y - amp * 0.05)}]
    raise ValueError("unknown motion %r" % motion)


class StageArt:
    """Everything one stage puts in the library."""

    def __init__(self, st):
        self.st = st
        self.key = st.key
        self.dir = st.key
        self.files = {}      # path under assets/stages -> svg text
        self.symbols = {}    # name -> symbol

    def pic(self, name, fname, svg, w, h):
        self.files["%s/%s" % (self.dir, fname)] = svg
        self.symbols[name] = {"type": "picture", "file": "%s/%s" % (self.dir, fname), "width": w, "height": h}

    def build(self):
        st = self.st
        self.part_pictures()
        self.runner()
        self.anser()
        self.view_and_clear()
        w, h = HAKO
        if st.key == "7_1":
            self.pic("hako_7_1_1", "hako_1.svg", backdrops.final_box(True), 260, 230)
            self.pic("hako_7_1_2", "hako_2.svg", backdrops.final_box(False), 260, 230)
        else:
            self.pic("hako_%s_1" % st.key, "hako_1.svg", pictures.kit_box(st, w, h, True), w, h)
            self.pic("hako_%s_2" % st.key, "hako_2.svg", pictures.kit_box(st, w, h, False), w, h)
        w, h = VIEW
        self.pic("view_%s_1" % st.key, "view_1.svg", pictures.kit_box(st, w, h, True), w, h)
        self.pic("view_%s_2" % st.key, "view_2.svg", pictures.kit_box(st, w, h, False), w, h)
        bw, bh = backdrops.BACKDROP
        self.pic("p_haikei_%s" % st.key, "p_haikei.svg", backdrops.backdrop(st), bw, bh)
        return self

    # -- parts, shadows, strip, assembly

    def leader(self, p):
        return p.klass[0] if p.klass else p

    def part_pictures(self):
        self.size = {}
        for p in self.st.parts:
            x0, y0, x1, y1 = part_box(p)
            w, h = int(round(x1 - x0)), int(round(y1 - y0))
            self.size[p.num] = (w, h)
            src = self.leader(p)
            name = "parts_%s_%d" % (self.key, p.num)
            if src is p:
                self.pic(name, "parts_%d.svg" % p.num, pictures.part_svg(p), w, h)
                self.pic("kage_%s_%d" % (self.key, p.num), "kage_%d.svg" % p.num, pictures.shadow_svg(p), w, h)
            else:
                self.symbols[name] = dict(self.symbols["parts_%s_%d" % (self.key, src.num)])
                self.symbols["kage_%s_%d" % (self.key, p.num)] = dict(self.symbols["kage_%s_%d" % (self.key, src.num)])

    def strip_order(self):
        """The strip shows the parts shuffled (the same way every time), so that the player
        looks for each piece."""
        order = list(self.st.parts)
        random.Random(self.st.world * 100 + self.st.stage_no).shuffle(order)
        return order

    def runner(self):
        children = []
        for i, p in enumerate(self.strip_order()):
            w, h = self.size[p.num]
            s = min(1.0, STRIP_FIT / w, STRIP_FIT / h)
            x = STRIP_MARGIN + i * STRIP_SLOT
            children.append({"shape": [["beginFill", "#FFFFFF", 0.45], ["drawCircle", 0, 0, 82], ["endFill"]],
                             "x": x, "y": 0})
            children.append({"name": "parts_%d" % p.num, "x": x, "y": 0,
                             "clip": {"children": [centred("parts_%s_%d" % (self.key, p.num), w, h, s)]}})
        self.strip_width = 2 * STRIP_MARGIN + (self.st.n - 1) * STRIP_SLOT
        self.symbols["runner_%s" % self.key] = {"type": "clip", "children": children}

    def anser(self):
        st = self.st
        ox, oy = ORIGIN
        self.pic("anser_%s_guide" % self.key, "guide.svg", pictures.guide_svg(st),
                 CANVAS[2] - CANVAS[0], CANVAS[3] - CANVAS[1])
        children = [{"name": "_guide", "symbol": "anser_%s_guide" % self.key,
                     "x": CANVAS[0] - ox, "y": CANVAS[1] - oy}]
        sx, sy = pictures.SHADOW_OFFSET
        for p in st.draw_order():
            w, h = self.size[p.num]
            cx, cy = p.centre
            children.append({"name": "kage_%d" % p.num, "x": _r(cx - ox + sx), "y": _r(cy - oy + sy),
                             "clip": {"children": [centred("kage_%s_%d" % (self.key, p.num), w, h)]}})
            children.append({"name": "ans_%d" % p.num, "x": _r(cx - ox), "y": _r(cy - oy),
                             "clip": {"children": [centred("parts_%s_%d" % (self.key, p.num), w, h)]}})
        self.symbols["anser_%s" % self.key] = {"type": "clip", "children": children}

    # -- the finished object

    def view_and_clear(self):
        st = self.st
        ox, oy = ORIGIN
        canvas = CANVAS
        if st.d.get("gallery_canvas"):
            # a bigger picture for the gallery, the object standing at its bottom centre
            gw, gh = st.d["gallery_canvas"]
            canvas = (ox - gw / 2, oy - gh, ox + gw / 2, oy)
        cw, ch = int(canvas[2] - canvas[0]), int(canvas[3] - canvas[1])
        order = st.draw_order()
        self.pic("view_%s_3" % self.key, "view_3.svg", pictures.object_svg(order, canvas), cw, ch)

        anims = st.d.get("anims", [])
        if len(anims) > 3:
            raise ValueError("%s: at most three animated groups (the fourth is the sparkle)" % st.key)
        in_anim = {}
        for k, a in enumerate(anims):
            for pid in a["parts"]:
                in_anim[st.part(pid).num] = k
        # layers in drawing order: runs of still parts, and each animated group where its first part is
        layers, run, done = [], [], set()
        for p in order:
            k = in_anim.get(p.num)
            if k is None:
                run.append(p)
                continue
            if run:
                layers.append(("body", run))
                run = []
            if k not in done:
                done.add(k)
                layers.append(("anim", k))
        if run:
            layers.append(("body", run))

        children = [{"name": "_haikei", "x": 0, "y": -218, "clip": {
            "frames": CLEAR_FRAMES, "children": [
                {"symbol": "stage_glow", "x": -300, "y": -300,
                 "keys": [{"frame": 1, "rotation": 0, "tween": True}, {"frame": CLEAR_FRAMES, "rotation": 40}]}]}}]
        # children rotate about their own origin: the glow turns about its centre
        children[0]["clip"]["children"][0] = {"clip": {"children": [{"symbol": "stage_glow", "x": -300, "y": -300}]},
                                              "keys": [{"frame": 1, "rotation": 0, "tween": True},
                                                       {"frame": CLEAR_FRAMES, "rotation": 40}]}
        nbody = 0
        for kind, what in layers:
            if kind == "body" and len(layers) == 1 and canvas == CANVAS:
                inner = {"symbol": "view_%s_3" % self.key, "x": CANVAS[0] - ox, "y": CANVAS[1] - oy}
            elif kind == "body":
                nbody += 1
                name = "clear_%s_body%d" % (self.key, nbody)
                self.pic(name, "body_%d.svg" % nbody, pictures.object_svg(what), CANVAS[2] - CANVAS[0],
                         CANVAS[3] - CANVAS[1])
                inner = {"symbol": name, "x": CANVAS[0] - ox, "y": CANVAS[1] - oy}
            else:
                a = anims[what]
                parts = [p for p in order if in_anim.get(p.num) == what]
                box = pictures.int_box((min(p.box[0] for p in parts), min(p.box[1] for p in parts),
                                        max(p.box[2] for p in parts), max(p.box[3] for p in parts)), pictures.PAD)
                name = "clear_%s_anim%d" % (self.key, what + 1)
                self.pic(name, "anim_%d.svg" % (what + 1), pictures.object_svg(parts, box),
                         box[2] - box[0], box[3] - box[1])
                px, py = a.get("pivot", [(box[0] + box[2]) / 2, (box[1] + box[3]) / 2])
                frames, keys = motion_keys(a["motion"], a.get("amp", 8), py - oy)
                children.append({"name": "_anim%d" % (what + 1), "keys": bounce_keys(), "clip": {
                    "frames": frames, "children": [{"x": _r(px - ox), "y": _r(py - oy), "keys": keys, "clip": {
                        "children": [{"symbol": name, "x": _r(box[0] - px), "y": _r(box[1] - py)}]}}]}})
                continue
            children.append({"keys": bounce_keys(), "clip": {"children": [inner]}})
        children.append(self.sparkles("_anim%d" % (len(anims) + 1)))
        self.symbols["clear_%s" % self.key] = {"type": "clip", "frames": CLEAR_FRAMES, "stopAtEnd": True,
                                               "children": children}

    def sparkles(self, name):
        """Three sparkles that pop around the object while it hops."""
        xs = [p.box[0] for p in self.st.parts] + [p.box[2] for p in self.st.parts]
        ys = [p.box[1] for p in self.st.parts]
        ox, oy = ORIGIN
        x0, x1, y0 = min(xs) - ox, max(xs) - ox, min(ys) - oy
        spots = [(x0 + 10, y0 + 60, 3), (x1 - 10, y0 + 30, 10), ((x0 + x1) / 2 + 40, y0 - 10, 18)]
        kids = []
        for x, y, f in spots:
            kids.append({"x": _r(x), "y": _r(y), "clip": {"children": [centred("stage_sparkle", 40, 40)]},
                         "keys": [{"frame": 1, "alpha": 0, "scale": 0.3},
                                  {"frame": f, "alpha": 0, "scale": 0.3, "tween": True, "ease": "out"},
                                  {"frame": f + 8, "alpha": 1, "scale": 1.2, "tween": True, "ease": "in"},
                                  {"frame": f + 18, "alpha": 0, "scale": 0.6}]})
        return {"name": name, "clip": {"frames": CLEAR_FRAMES, "children": kids}}


def shared_art():
    files, symbols = {}, {}

    def pic(name, svg, w, h):
        files[name + ".svg"] = svg
        symbols[name] = {"type": "picture", "file": name + ".svg", "width": w, "height": h}
    for k in (1, 2, 3):
        pic("kagi_%d" % k, backdrops.key(k), 64, 64)
        pic("zyomae_%d" % k, backdrops.padlock(k), 56, 68)
    pic("star_1", backdrops.star(False), 32, 32)
    pic("star_2", backdrops.star(True), 32, 32)
    for n, world in ((1, 1), (2, 2), (3, 6)):
        pic("haikei_%d" % n, backdrops.scenery(world, 420, 320, seed=n), 420, 320)
    symbols["stage_glow"] = {"type": "shape", "draw": backdrops.glow_drawing()}
    pic("stage_sparkle", backdrops.sparkle(), 40, 40)
    return files, symbols


def library_text(symbols):
    lines = ['  %s: %s' % (json.dumps(k, ensure_ascii=False), json.dumps(v, ensure_ascii=False, separators=(",", ":")))
             for k, v in sorted(symbols.items())]
    return '{"symbols": {\n' + ",\n".join(lines) + "\n}}\n"


def add_picture(files, symbols, name, svg, width, height):
    """An SVG picture of a generated folder and its library entry."""
    files[name + ".svg"] = svg
    symbols[name] = {"type": "picture", "file": name + ".svg", "width": width, "height": height}


def write_folder(root, folder, files, symbols, write):
    """Writes a folder of art made by a generator: its SVG files and its library.json."""
    base = os.path.join(root, "assets", folder)
    for rel, svg in files.items():
        write(os.path.join(base, rel), svg)
    write(os.path.join(base, "library.json"), library_text(symbols))


def write_all(root, stages, write):
    files, symbols = {}, {}
    for st in stages:
        art = StageArt(st).build()
        symbols.update(art.symbols)
        files.update(art.files)
    write_folder(root, "stages", files, symbols, write)
    # files of parts that a description no longer has
    base = os.path.join(root, "assets", "stages")
    wanted = {os.path.normpath(os.path.join(base, rel)) for rel in files}
    for dirpath, _, names in os.walk(base):
        for n in names:
            p = os.path.normpath(os.path.join(dirpath, n))
            if n.endswith(".svg") and p not in wanted:
                os.remove(p)
    write_folder(root, "shared", *shared_art(), write)
