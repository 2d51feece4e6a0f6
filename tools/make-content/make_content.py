#!/usr/bin/env python3
"""Makes the game's content from the stage descriptions in stages/: the stage table, the seven
part tables and the art of every stage, so that the tables and the pictures cannot disagree.

    python3 tools/make-content/make_content.py            # check, then write everything
    python3 tools/make-content/make_content.py --check    # check only; exit 1 on a problem

Writes textfile/stage.txt, textfile/rinsetu_1.txt .. rinsetu_7.txt, assets/stages/,
assets/shared/, the gallery's diorama in assets/gallery/, the stage select's art in
assets/screens/, the title's and the ending's in assets/title/ and the in-house adverts' in
assets/adverts/. Only the Python standard library is used.
"""

import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import adverts  # noqa: E402
import checks  # noqa: E402
import gallery  # noqa: E402
import library  # noqa: E402
import screens  # noqa: E402
import stage as stage_mod  # noqa: E402
import tables  # noqa: E402
import title  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))


def load_stages(root):
    paths = glob.glob(os.path.join(root, "stages", "*.json"))
    stages = [stage_mod.Stage(p) for p in paths]
    stages.sort(key=lambda s: (s.world, s.stage_no))
    return stages


def check(stages):
    out = checks.Problems()
    checks.figures(stages, out)
    for st in stages:
        checks.art(st, out)
        checks.rules(st, out)
        checks.identical(st, out)
        checks.places_apart(st, out)
        checks.play(st, out)
    return out


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)


def write_tables(root, stages):
    write(os.path.join(root, "textfile", "stage.txt"), tables.stage_table(stages))
    for w in range(1, 8):
        write(os.path.join(root, "textfile", "rinsetu_%d.txt" % w),
              tables.part_table(w, [s for s in stages if s.world == w]))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="check the descriptions, write nothing")
    ap.add_argument("--root", default=ROOT, help="the repository (default: this tool's)")
    args = ap.parse_args(argv)
    try:
        stages = load_stages(args.root)
    except (stage_mod.DescriptionError, KeyError, ValueError) as e:
        print("make-content: %s" % e, file=sys.stderr)
        return 1
    problems = check(stages)
    for p in problems:
        print("make-content: %s" % p, file=sys.stderr)
    if problems:
        return 1
    if args.check:
        print("make-content: %d stages, %d parts: fine" % (len(stages), sum(s.n for s in stages)))
        return 0
    write_tables(args.root, stages)
    library.write_all(args.root, stages, write)
    gallery.write_all(args.root, stages, write)
    screens.write_all(args.root, write)
    title.write_all(args.root, write)
    adverts.write_all(args.root, write)
    print("make-content: wrote the tables and the art of %d stages" % len(stages))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
