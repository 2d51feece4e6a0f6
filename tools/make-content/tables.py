"""The stage table and the seven part tables, written from the stage descriptions."""

STAGE_HEADER = ["ステージ番号", "名前", "説明", "難易度", "パーツ数", "解放鍵", "GET鍵",
                "scale", "y", "x", "SE", "背景"]
PART_HEADER = (["番号", "パーツ名", "拒否andor"] + ["隣接番号"] * 10 + ["例外"] * 5 + ["使いまわし"]
               + ["拒否andor"] + ["拒否"] * 5 + ["拒否andor"] + ["拒否"] * 5 + ["優先度"])
DESCRIPTION = "説明文"   # every stage shares the placeholder


def _num(v):
    """Table text of a number: whole numbers without a point, reals as written."""
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    return str(v)


def stage_row(st):
    d = st.d
    g = d["gallery"]
    return [st.key, st.name, DESCRIPTION, _num(d["difficulty"]), str(st.n), _num(d["unlock_key"]),
            _num(d["earn_key"]), _num(g["scale"]), _num(g["y"]), _num(g["x"]), d["sound"],
            _num(d["background"])]


def _text(rows):
    for r in rows:
        for c in r:
            if c == "" or "\t" in c or "\n" in c or "\r" in c:
                raise ValueError("cell %r of row %s cannot stand in a table" % (c, r[0]))
    return "".join("\t".join(r) + "\n" for r in rows)


def stage_table(stages):
    rows = [STAGE_HEADER] + [stage_row(s) for s in stages]
    return _text(rows)


def part_table(world, stages):
    """One world's part table: the header, the stage-0 row of the whole scene, then each stage's
    parts 1..N in part order."""
    rows = [PART_HEADER, ["%d_0_1" % world, "全体"] + ["0"] * 30]
    for st in stages:
        rows += [st.rule_row(p) for p in st.parts]
    return _text(rows)
