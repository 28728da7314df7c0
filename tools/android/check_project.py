#!/usr/bin/env python3
"""Checks the Android project under android/ as far as a machine without the Android SDK
can: the manifest is well-formed XML that asks for portrait and for vibration only, its
activity exists and loads the game's library, the Gradle and CMake files have balanced
brackets and strings and point at folders that exist.

    check_project.py            check android/ of this checkout
    check_project.py self-test  check that broken copies are refused
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ANDROID_NS = "{http://schemas.android.com/apk/res/android}"
PAIRS = {")": "(", "]": "[", "}": "{"}


def balanced(text, name, comment):
    """Brackets balance outside strings and comments; strings end on their line."""
    errors, stack = [], []
    for n, line in enumerate(text.splitlines(), 1):
        i, quote = 0, None
        while i < len(line):
            c = line[i]
            if quote:
                if c == "\\":
                    i += 1
                elif c == quote:
                    quote = None
            elif line.startswith(comment, i):
                break
            elif c in "'\"":
                quote = c
            elif c in "([{":
                stack.append((c, n))
            elif c in ")]}":
                if not stack or stack[-1][0] != PAIRS[c]:
                    errors.append(f"{name}:{n}: unmatched '{c}'")
                    return errors
                stack.pop()
            i += 1
        if quote:
            errors.append(f"{name}:{n}: string not closed")
    errors += [f"{name}:{n}: '{c}' never closed" for c, n in stack]
    return errors


def check_manifest(text, java_root, errors):
    try:
        manifest = ET.fromstring(text)
    except ET.ParseError as e:
        errors.append(f"AndroidManifest.xml: not well-formed: {e}")
        return None
    perms = {p.get(ANDROID_NS + "name") for p in manifest.iter("uses-permission")}
    if perms != {"android.permission.VIBRATE"}:
        errors.append(f"AndroidManifest.xml: permissions {sorted(perms)}, want vibration only")
    activities = list(manifest.iter("activity"))
    if len(activities) != 1:
        errors.append(f"AndroidManifest.xml: {len(activities)} activities, want one")
        return None
    act = activities[0]
    if act.get(ANDROID_NS + "screenOrientation") != "portrait":
        errors.append("AndroidManifest.xml: the activity is not portrait")
    actions = {a.get(ANDROID_NS + "name") for a in act.iter("action")}
    if "android.intent.action.MAIN" not in actions:
        errors.append("AndroidManifest.xml: the activity is not the launcher's")
    return act.get(ANDROID_NS + "name")


def check(files):
    """`files`: name -> text of the project's files (relative to android/)."""
    errors = []
    for name in ("settings.gradle", "build.gradle", "app/build.gradle"):
        errors += balanced(files[name], name, "//")
    errors += balanced(files["app/jni/CMakeLists.txt"], "app/jni/CMakeLists.txt", "#")

    gradle = files["app/build.gradle"]
    ns = re.search(r"namespace\s+'([\w.]+)'", gradle)
    if not ns:
        errors.append("app/build.gradle: no namespace")
        return errors
    activity = check_manifest(files["app/src/main/AndroidManifest.xml"], None, errors)
    if activity:
        cls = ns.group(1) + activity if activity.startswith(".") else activity
        java = "app/src/main/java/" + cls.replace(".", "/") + ".java"
        src = files.get(java)
        if src is None:
            errors.append(f"the manifest's activity {cls} has no source {java}")
        else:
            if not re.search(r"extends\s+SDLActivity\b", src):
                errors.append(f"{java}: does not extend SDL's activity")
            libs = re.findall(r'"(\w+)"', src[src.find("getLibraries"):])
            if not libs or libs[0] != "SDL2" or libs[-1] != "main":
                errors.append(f"{java}: loads {libs}, want SDL2 first and the game's main last")
    cmake = re.search(r"path\s+'([^']+)'", gradle)
    if not cmake or "app/" + cmake.group(1) not in files:
        errors.append("app/build.gradle: the NDK CMake entry does not name app/jni/CMakeLists.txt")
    if "'../../assets'" not in gradle:
        errors.append("app/build.gradle: the repository's assets are not packed")
    if "include ':app'" not in files["settings.gradle"]:
        errors.append("settings.gradle: the app module is not included")
    return errors


def read_tree(android):
    files = {}
    for p in android.rglob("*"):
        if p.is_file() and "build" not in p.relative_to(android).parts and "deps" not in p.parts:
            files[p.relative_to(android).as_posix()] = p.read_text(encoding="utf-8")
    return files


def main():
    android = ROOT / "android"
    files = read_tree(android)
    if sys.argv[1:] == ["self-test"]:
        broken = {
            "a brace left open": ("app/build.gradle", lambda t: t.replace("}", "", 1)),
            "a second permission": ("app/src/main/AndroidManifest.xml",
                                    lambda t: t.replace("<uses-permission", '<uses-permission android:name="android.permission.INTERNET" />\n<uses-permission', 1)),
            "landscape": ("app/src/main/AndroidManifest.xml", lambda t: t.replace('"portrait"', '"landscape"')),
            "bad XML": ("app/src/main/AndroidManifest.xml", lambda t: t.replace("</application>", "")),
            "main not loaded": ("app/src/main/java/org/diner/game/DinerActivity.java",
                                lambda t: t.replace('"main"', '"game"')),
            "a CMake parenthesis": ("app/jni/CMakeLists.txt", lambda t: t.replace("VERSION 3.25)", "VERSION 3.25", 1)),
        }
        failed = [what for what, (name, edit) in broken.items() if not check({**files, name: edit(files[name])})]
        if check(files):
            failed.append("the real project")
        for what in failed:
            print(f"check_project self-test: {what} not caught" if what != "the real project"
                  else "check_project self-test: the real project is refused")
        return 1 if failed else 0
    errors = check(files)
    if not (android / "app" / "../../assets").resolve().is_dir():
        errors.append("android/app/../../assets is not the repository's assets folder")
    if not (android / "app/jni/../../..").resolve().joinpath("CMakeLists.txt").is_file():
        errors.append("app/jni/CMakeLists.txt: the repository root is not three folders up")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
