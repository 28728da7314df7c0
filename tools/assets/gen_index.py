#!/usr/bin/env python3
"""Writes the asset index, assets/AssetIndex.txt: every file of the assets folder, one a
line, its path relative to the folder with '/' between the names, in path order.

    tools/assets/gen_index.py [--assets DIR] [--check]

A phone reads its assets out of the APK by name only and cannot list a folder; the game
lists folders from this file there. "Fonts/" is left out: the Android build copies the
fonts in when it packs the APK, and they are looked up by name. --check writes nothing
and fails, naming the difference, when the index on disk is not what the tree gives.
"""
import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INDEX = "AssetIndex.txt"
SKIPPED = {INDEX, "Fonts"}
HEADER = "# The files of the assets folder; written by tools/assets/gen_index.py, do not edit.\n"


def listing(assets):
    files = []
    for top in sorted(os.listdir(assets)):
        if top in SKIPPED:
            continue
        path = os.path.join(assets, top)
        if os.path.isfile(path):
            files.append(top)
            continue
        for folder, dirs, names in os.walk(path):
            dirs.sort()
            for n in names:
                if os.path.isfile(os.path.join(folder, n)):
                    files.append(os.path.relpath(os.path.join(folder, n), assets).replace(os.sep, "/"))
    # Name by name, as the game orders paths ("a/b" before "a-b").
    return sorted(files, key=lambda f: f.split("/"))


def text_of(files):
    for f in files:
        if "\n" in f or "\r" in f or f.startswith("#"):
            raise SystemExit(f"gen_index: {f!r} cannot be written as an index line")
    return HEADER + "".join(f + "\n" for f in files)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--check", action="store_true", help="compare with the index on disk")
    args = ap.parse_args()
    files = listing(args.assets)
    text = text_of(files)
    path = os.path.join(args.assets, INDEX)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if args.check:
        if old == text:
            return 0
        listed = set(l for l in (old or "").splitlines() if l and not l.startswith("#"))
        for f in sorted(set(files) - listed):
            print("not in the index: " + f)
        for f in sorted(listed - set(files)):
            print("in the index but not in the tree: " + f)
        print(f"{path} is out of date: run tools/assets/gen_index.py")
        return 1
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"gen_index: {len(files)} files, {'written' if old != text else 'unchanged'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
