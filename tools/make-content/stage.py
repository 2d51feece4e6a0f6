"""One stage description (stages/W_S.json) read into parts, places and rules.

A description holds the stage's table figures and its parts. Each part is drawn in the object's
480 x 420 box and is placed where it is drawn: its place is the centre of its shapes' box. Rules
name other parts by id:

  "needs": [ids]            the place takes a part only when all these places are filled (100)
  "needs": {"any": [ids]}   ... when at least one of them is filled (200)
  "refuse": [ids]           the place refuses a part once any of these is filled (200): the part
                            sits under them and was forgotten
  "refuse": {"all": [ids]}  ... once all of them are filled (100)
  "refuse": {"two": [ids]}  ... once at least two of them are filled (202)
  "refuse2": {...}          a second refusal group, only beside "refuse"
  "like": id, "at": [dx, dy]  a look-alike: drawn exactly as the other part, moved by (dx, dy);
                            look-alike parts may take each other's places and show one picture
  "z": number               drawing order when it differs from the listing order

The listing order is the natural order of assembly: part numbers and hint priorities follow it
unless the stage lists "order" (ids, first offered first).
"""

import json
import os

import shapes

CODES = {"all": 100, "any": 200, "two": 202}


class DescriptionError(Exception):
    pass


class Part:
    def __init__(self, num, desc):
        self.num = num
        self.desc = desc
        self.id = desc["id"]
        self.name = desc.get("name", self.id)
        self.like = desc.get("like")
        self.shapes = []
        self.z = desc.get("z", num)

    def build_shapes(self, stage):
        if self.like:
            src = stage.part(self.like)
            if src.like:
                raise DescriptionError("%s: %s is itself a copy; copy %s instead" % (stage.key, self.like, src.like))
            dx, dy = self.desc.get("at", [0, 0])
            self.draw_items = src.desc["draw"]
            self.shapes = [shapes.parse(s, dx, dy) for s in src.desc["draw"]]
            self.offset = (dx, dy)
        else:
            if "draw" not in self.desc:
                raise DescriptionError("%s: part %s has nothing to draw" % (stage.key, self.id))
            self.shapes = [shapes.parse(s) for s in self.desc["draw"]]
            self.offset = (0, 0)
        self.box = shapes.union_box(s.box for s in self.shapes)
        x0, y0, x1, y1 = self.box
        self.centre = ((x0 + x1) / 2, (y0 + y1) / 2)
        self.size = (x1 - x0, y1 - y0)


def _group(stage, part, value, what):
    """A rule value as (code, [place numbers])."""
    if value is None:
        return 0, []
    if isinstance(value, list):
        code, ids = (100 if what == "needs" else 200), value
    elif isinstance(value, dict) and len(value) == 1:
        (k, ids), = value.items()
        if k not in CODES:
            raise DescriptionError("%s: %s of %s: unknown group %r" % (stage.key, what, part.id, k))
        code = CODES[k]
    else:
        raise DescriptionError("%s: %s of %s must be a list or {all|any|two: [...]}" % (stage.key, what, part.id))
    nums = [stage.part(i).num for i in ids]
    if not nums:
        raise DescriptionError("%s: %s of %s lists no part" % (stage.key, what, part.id))
    return code, nums


class Stage:
    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8") as f:
            try:
                self.d = json.load(f)
            except json.JSONDecodeError as e:
                raise DescriptionError("%s: %s" % (path, e))
        d = self.d
        self.key = d["stage"]
        self.world, self.stage_no = (int(v) for v in self.key.split("_"))
        expect = os.path.splitext(os.path.basename(path))[0]
        if expect != self.key:
            raise DescriptionError("%s describes stage %s" % (path, self.key))
        self.name = d["name"]
        self.parts = [Part(i + 1, p) for i, p in enumerate(d["parts"])]
        self.by_id = {}
        for p in self.parts:
            if p.id in self.by_id:
                raise DescriptionError("%s: part id %s twice" % (self.key, p.id))
            self.by_id[p.id] = p
        for p in self.parts:
            p.build_shapes(self)
        self._rules()

    def part(self, pid):
        if pid not in self.by_id:
            raise DescriptionError("%s: no part %r" % (self.key, pid))
        return self.by_id[pid]

    @property
    def n(self):
        return len(self.parts)

    def _rules(self):
        # look-alike classes: every copy joins the class of its original
        classes = {}
        for p in self.parts:
            root = p.like or p.id
            classes.setdefault(root, []).append(p)
        self.classes = [sorted(c, key=lambda q: q.num) for c in classes.values() if len(c) > 1]
        for p in self.parts:
            p.klass = None
        for c in self.classes:
            for p in c:
                p.klass = c
        order = self.d.get("order")
        if order:
            if sorted(order) != sorted(p.id for p in self.parts):
                raise DescriptionError("%s: order must list every part once" % self.key)
            pri = {pid: i + 1 for i, pid in enumerate(order)}
        else:
            pri = {p.id: p.num for p in self.parts}
        for p in self.parts:
            s = p.desc
            src = self.part(p.like).desc if p.like else {}
            # a copy takes its original's rules unless it names its own (null: none)
            rule = lambda k: s[k] if k in s else src.get(k)
            p.needs = _group(self, p, rule("needs"), "needs")
            p.refuse = _group(self, p, rule("refuse"), "refuse")
            p.refuse2 = _group(self, p, rule("refuse2"), "refuse2")
            if p.refuse2[0] and not p.refuse[0]:
                raise DescriptionError("%s: %s has refuse2 without refuse" % (self.key, p.id))
            p.exceptions = [q.num for q in p.klass if q is not p] if p.klass else []
            p.reuse = p.klass[0].num if p.klass and p.klass[0] is not p else 0
            p.priority = pri[p.id]

    def rule_row(self, p):
        """The 32 cells of the part table row of part p."""
        def pad(xs, n):
            return [str(x) for x in xs] + ["0"] * (n - len(xs))
        row = ["%d_%d_%d" % (self.world, self.stage_no, p.num), p.name]
        row += [str(p.needs[0])] + pad(p.needs[1], 10)
        row += pad(p.exceptions, 5)
        row += [str(p.reuse)]
        row += [str(p.refuse[0])] + pad(p.refuse[1], 5)
        row += [str(p.refuse2[0])] + pad(p.refuse2[1], 5)
        row += [str(p.priority)]
        return row

    def draw_order(self):
        return sorted(self.parts, key=lambda p: (p.z, p.num))
