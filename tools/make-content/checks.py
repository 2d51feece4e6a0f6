"""What the generator checks before it writes anything: the figures the game's tables are shipped
with, the house rules of the art, and a quick play of every stage by its hints. content_lint is
the judge of the tables; these checks catch a bad description early, with its part's id."""

import itertools
import random

OWN_SOUND = {"1_3", "1_4", "1_5", "2_1", "2_4", "3_2", "3_4", "3_5", "4_1", "4_5", "5_1", "5_3", "6_1"}
WORLD_PARTS = {1: 92, 2: 122, 3: 104, 4: 130, 5: 110, 6: 77, 7: 15}
MIN_SIZE = 24          # no part thinner than this, in units
WINDOW = 30            # a drop lands on a place within this many units on each axis
BOX = (-8, -8, 488, 428)


class Problems(list):
    def add(self, where, what):
        self.append("%s: %s" % (where, what))


def figures(stages, out):
    keys = [s.key for s in stages]
    want = ["%d_%d" % (w, s) for w in range(1, 7) for s in range(1, 6)] + ["7_1"]
    if keys != want:
        out.add("stages", "expected %s" % want)
        return
    count = lambda f: sum(1 for s in stages if f(s))
    for level, n in ((1, 17), (2, 10), (3, 4)):
        if count(lambda s: s.d["difficulty"] == level) != n:
            out.add("stages", "difficulty %d on %d stages, not %d" % (level, count(lambda s: s.d["difficulty"] == level), n))
    for w, n in WORLD_PARTS.items():
        got = sum(s.n for s in stages if s.world == w)
        if got != n:
            out.add("world %d" % w, "%d part rows, not %d" % (got, n))
    ns = [s.n for s in stages if s.key != "7_1"]
    if min(ns) != 8 or max(ns) != 46:
        out.add("stages", "part counts run %d..%d, not 8..46" % (min(ns), max(ns)))
    if stages[-1].n != 15:
        out.add("7_1", "has %d parts, not 15" % stages[-1].n)
    for col in ("unlock_key", "earn_key"):
        for kind, n in ((1, 14), (2, 11), (3, 5)):
            got = count(lambda s: s.world <= 6 and s.d[col] == kind)
            if got != n:
                out.add("stages", "%s %d on %d stages, not %d" % (col, kind, got, n))
        if stages[-1].d[col] != 0:
            out.add("7_1", "%s must be 0" % col)
    g = [s.d["gallery"] for s in stages]
    for k, lo, hi in (("scale", 0.1, 1), ("y", -303, 22), ("x", -68, 53)):
        vals = [x[k] for x in g]
        if min(vals) != lo or max(vals) != hi:
            out.add("stages", "gallery %s runs %s..%s, not %s..%s" % (k, min(vals), max(vals), lo, hi))
    for s in stages:
        want_se = "0" if s.key == "7_1" else (s.key if s.key in OWN_SOUND else "0_0")
        if s.d["sound"] != want_se:
            out.add(s.key, "sound id %r, not %r" % (s.d["sound"], want_se))
        if s.d["background"] not in (1, 2, 3):
            out.add(s.key, "background %r" % s.d["background"])
        if len(s.name) > 8:
            out.add(s.key, "name %s is longer than 8 characters" % s.name)


def art(st, out):
    for p in st.parts:
        w, h = p.size
        if min(w, h) < MIN_SIZE:
            out.add("%s %s" % (st.key, p.id), "%.0f x %.0f units is a sliver" % (w, h))
        x0, y0, x1, y1 = p.box
        if x0 < BOX[0] or y0 < BOX[1] or x1 > BOX[2] or y1 > BOX[3]:
            out.add("%s %s" % (st.key, p.id), "reaches outside the object's box")
    for c in st.classes:
        if len(c) > 6:
            out.add(st.key, "look-alike class of %s has %d members; at most 6" % (c[0].id, len(c)))
    if len([a for a in st.d.get("anims", [])]) > 4:
        out.add(st.key, "at most 4 animated groups")


def rules(st, out):
    """Rows as the rules read them: codes, packing, own place, cycles, priorities."""
    n = st.n
    pri = sorted(p.priority for p in st.parts)
    if pri != list(range(1, n + 1)):
        out.add(st.key, "priorities are not 1..%d once each" % n)
    for p in st.parts:
        for what, (code, places) in (("needs", p.needs), ("refuse", p.refuse), ("refuse2", p.refuse2)):
            if p.num in places:
                out.add("%s %s" % (st.key, p.id), "%s lists its own place" % what)
            if code == 202 and len(places) < 2:
                out.add("%s %s" % (st.key, p.id), "%s {two} needs two places" % what)
            if len(places) > (10 if what == "needs" else 5):
                out.add("%s %s" % (st.key, p.id), "%s lists too many places" % what)
    # prerequisite cycles
    state = {}

    def visit(p, path):
        if state.get(p.num) == 1:
            out.add(st.key, "prerequisite cycle through %s" % " -> ".join(q.id for q in path + [p]))
            return
        if state.get(p.num) == 2:
            return
        state[p.num] = 1
        for q in p.needs[1]:
            visit(st.parts[q - 1], path + [p])
        state[p.num] = 2
    for p in st.parts:
        visit(p, [])


def _holds(code, places, occupied):
    k = sum(1 for q in places if q in occupied)
    if code == 100:
        return k > 0 and k == len(places)
    if code == 200:
        return k > 0
    if code == 202:
        return k >= 2
    return False


def _met(p, occupied):
    return p.needs[0] not in (100, 200, 202) or _holds(p.needs[0], p.needs[1], occupied)


def _refused(p, occupied):
    return _holds(p.refuse[0], p.refuse[1], occupied) or _holds(p.refuse2[0], p.refuse2[1], occupied)


def _stuck(st, occupied):
    return any(j.num not in occupied and j.refuse[0] > 0 and _refused(j, occupied) for j in st.parts)


def _hint(st, occupied):
    cands = [p for p in st.parts if p.num not in occupied and _met(p, occupied) and not _refused(p, occupied)]
    return min(cands, key=lambda p: (p.priority, p.num)) if cands else None


def play(st, out, games=40, seed=1):
    """Following the hints finishes the stage; random play never meets a silent dead end."""
    parts = {p.num: p for p in st.parts}

    def fillers(place, placed):
        # parts that may fill a place: its own and its look-alikes, not yet placed
        return [q for q in st.parts if q.num not in placed and (q.num == place or place in q.exceptions)]

    occupied, placed = set(), set()
    for _ in range(st.n):
        h = _hint(st, occupied)
        if h is None:
            out.add(st.key, "the hints stop after %d parts" % len(occupied))
            return
        q = fillers(h.num, placed)[0]
        occupied.add(h.num); placed.add(q.num)
        if _stuck(st, occupied) and len(occupied) < st.n:
            out.add(st.key, "following the hints gets stuck at %s" % h.id)
            return
    rnd = random.Random(seed)
    for _ in range(games):
        occupied, placed, stack = set(), set(), []
        for _ in range(st.n * 4):
            if len(occupied) == st.n:
                break
            if not _stuck(st, occupied) and _hint(st, occupied) is None:
                out.add(st.key, "dead end with %s placed" % sorted(parts[q].id for q in occupied))
                return
            moves = [(q.num, i) for i in range(1, st.n + 1) if i not in occupied
                     for q in fillers(i, placed) if _met(parts[i], occupied) and not _refused(parts[i], occupied)]
            if stack and (not moves or rnd.random() < 0.15):
                q, i = stack.pop()
                occupied.discard(i); placed.discard(q)
                continue
            if not moves:
                break
            q, i = rnd.choice(moves)
            occupied.add(i); placed.add(q); stack.append((q, i))


def places_apart(st, out):
    """Look-alike places far enough apart that a drop finds the place the player means."""
    for c in st.classes:
        for a, b in itertools.combinations(c, 2):
            if abs(a.centre[0] - b.centre[0]) < 12 and abs(a.centre[1] - b.centre[1]) < 12:
                out.add(st.key, "%s and %s share a spot" % (a.id, b.id))


def identical(st, out):
    """Look-alike parts are drawn identically: every copy is its original moved."""
    for p in st.parts:
        if p.like:
            src = st.part(p.like)
            if len(src.shapes) != len(p.shapes):
                out.add(st.key, "%s is not drawn like %s" % (p.id, src.id))
