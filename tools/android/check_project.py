#!/usr/bin/env python3
"""Checks the Android project under android/ as far as a machine without the Android SDK
can: the manifest is well-formed XML that asks for portrait and for vibration only, its
activity exists and loads the game's library, the Gradle and CMake files have balanced
brackets and strings and point at folders that exist, every native method of the activity
has its C function (by JNI's name, with as many parameters) in the game's sources, and the
fonts the APK packs are the ones the game looks up, where it looks.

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


def jni_name(cls, method):
    """The C symbol JNI looks up for `method` of the Java class `cls` (dots between names)."""
    esc = lambda n: n.replace("_", "_1").replace(";", "_2").replace("[", "_3")
    return "Java_" + "_".join(esc(p) for p in cls.split(".")) + "_" + esc(method)


def check_natives(cls, java_name, src, natives, errors):
    """Each `native` method of the activity against the C functions in `natives` (path -> text)."""
    declared = re.findall(r"\b(static\s+)?native\s+\w+\s+(\w+)\s*\(([^)]*)\)", src)
    defined = {}
    for name, text in natives.items():
        for m in re.finditer(r'extern\s+"C"[^;{]*?\b(Java_\w+)\s*\(([^)]*)\)\s*\{', text):
            defined[m.group(1)] = (name, [a.strip() for a in m.group(2).split(",") if a.strip()])
    want = set()
    for static, method, params in declared:
        symbol = jni_name(cls, method)
        want.add(symbol)
        n_java = len([a for a in params.split(",") if a.strip()])
        if symbol not in defined:
            errors.append(f"{java_name}: native {method} has no C function {symbol} in the game's sources")
            continue
        where, args = defined[symbol]
        if len(args) != n_java + 2:
            errors.append(f"{where}: {symbol} takes {len(args)} parameters, the Java method {n_java} (+ env, class)")
        elif static and not args[1].startswith("jclass"):
            errors.append(f"{where}: {symbol} is for a static method, its second parameter must be a jclass")
    for symbol, (where, _) in defined.items():
        if symbol.startswith(jni_name(cls, "")) and symbol not in want:
            errors.append(f"{where}: {symbol} matches no native method of {java_name}")


def check_fonts(files, fonts_cpp, fonts_h, errors):
    """The fonts gradle.properties packs are those engine/render/Fonts.cpp looks up."""
    prop = re.search(r"^diner\.fonts=(.*)$", files.get("gradle.properties", ""), re.M)
    if not prop:
        errors.append("gradle.properties: no diner.fonts (the fonts packed into the APK)")
        return
    packed = {f.strip().rsplit("/", 1)[-1] for f in prop.group(1).split(",") if f.strip()}
    looked_up = set(re.findall(r'\{"([\w.-]+\.tt[cf])",', fonts_cpp))
    if not looked_up:
        errors.append("engine/render/Fonts.cpp: no font file names found")
    if packed != looked_up:
        errors.append(f"gradle.properties: diner.fonts packs {sorted(packed)}, the game looks up {sorted(looked_up)}")
    folder = re.search(r'kAssetFontFolder\s*=\s*"([^"]+)"', fonts_h)
    if not folder:
        errors.append("engine/render/Fonts.h: no kAssetFontFolder (where the game looks for packed fonts)")
        return
    folder = folder.group(1)
    if not re.search(r"from\(fontFiles\)\s*\{\s*into\s+'assets/" + re.escape(folder) + "'", files["app/build.gradle"]):
        errors.append(f"app/build.gradle: the fonts are not packed into assets/{folder}, where the game looks")


def check(files, sources):
    """`files`: name -> text of the project's files (relative to android/); `sources`: the
    game's C++ sources it is checked against (relative to the repository): those that may
    define JNI functions and engine/render/Fonts.*."""
    natives = {k: v for k, v in sources.items() if k.startswith(("engine/app/", "app/"))}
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
            listed = re.search(r"getLibraries\(\)\s*\{[^}]*?new\s+String\[\]\s*\{([^}]*)\}", src)
            libs = re.findall(r'"(\w+)"', listed.group(1)) if listed else []
            if not libs or libs[0] != "SDL2" or libs[-1] != "main":
                errors.append(f"{java}: loads {libs}, want SDL2 first and the game's main last")
            check_natives(cls, java, src, natives, errors)
    cmake = re.search(r"path\s+'([^']+)'", gradle)
    if not cmake or "app/" + cmake.group(1) not in files:
        errors.append("app/build.gradle: the NDK CMake entry does not name app/jni/CMakeLists.txt")
    if "'../../assets'" not in gradle:
        errors.append("app/build.gradle: the repository's assets are not packed")
    if "include ':app'" not in files["settings.gradle"]:
        errors.append("settings.gradle: the app module is not included")
    check_fonts(files, sources["engine/render/Fonts.cpp"], sources["engine/render/Fonts.h"], errors)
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
    paths = [p for d in ("engine/app", "app") for p in sorted((ROOT / d).glob("*.cpp"))]
    paths += [ROOT / "engine/render/Fonts.cpp", ROOT / "engine/render/Fonts.h"]
    sources = {p.relative_to(ROOT).as_posix(): p.read_text(encoding="utf-8") for p in paths}
    activity = "app/src/main/java/org/diner/game/DinerActivity.java"
    insets_cpp = "engine/app/PhoneInsets.cpp"
    if sys.argv[1:] == ["self-test"]:
        broken = {
            "a brace left open": ("app/build.gradle", lambda t: t.replace("}", "", 1)),
            "a second permission": ("app/src/main/AndroidManifest.xml",
                                    lambda t: t.replace("<uses-permission", '<uses-permission android:name="android.permission.INTERNET" />\n<uses-permission', 1)),
            "landscape": ("app/src/main/AndroidManifest.xml", lambda t: t.replace('"portrait"', '"landscape"')),
            "bad XML": ("app/src/main/AndroidManifest.xml", lambda t: t.replace("</application>", "")),
            "main not loaded": ("app/src/main/java/org/diner/game/DinerActivity.java",
                                lambda t: t.replace('"main"', '"game"')),
            "main loaded first": ("app/src/main/java/org/diner/game/DinerActivity.java",
                                  lambda t: t.replace('{"SDL2", ', '{"main", "SDL2", ').replace(', "main"}', "}")),
            "a CMake parenthesis": ("app/jni/CMakeLists.txt", lambda t: t.replace("VERSION 3.25)", "VERSION 3.25", 1)),
        }
        broken.update({
            "a native method renamed": (activity, lambda t: t.replace("void nativeSetSafeArea(", "void nativeSetInsets(")),
            "a font not packed": ("gradle.properties", lambda t: t.replace(",/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "")),
            "fonts packed elsewhere": ("app/build.gradle", lambda t: t.replace("into 'assets/Fonts'", "into 'assets/fonts'")),
        })
        failed = [what for what, (name, edit) in broken.items()
                  if not check({**files, name: edit(files[name])}, sources)]
        # Faults on the native side.
        source_edits = {
            "a JNI parameter dropped": (insets_cpp, lambda t: re.sub(r"jint top,\s*", "", t, count=1)),
            "the JNI function renamed": (insets_cpp, lambda t: t.replace(
                "DinerActivity_nativeSetSafeArea(JNIEnv*", "DinerActivity_nativeSetSafe_Area(JNIEnv*")),
            "a font the game looks up renamed": ("engine/render/Fonts.cpp", lambda t: t.replace(
                '{"DejaVuSans.ttf",', '{"DejaVuSansMono.ttf",')),
            "the game's font folder moved": ("engine/render/Fonts.h", lambda t: t.replace(
                'kAssetFontFolder = "Fonts"', 'kAssetFontFolder = "Type"')),
        }
        for what, (name, edit) in source_edits.items():
            if not check(files, {**sources, name: edit(sources[name])}):
                failed.append(what)
        if check(files, sources):
            failed.append("the real project")
        for what in failed:
            print(f"check_project self-test: {what} not caught" if what != "the real project"
                  else "check_project self-test: the real project is refused")
        return 1 if failed else 0
    errors = check(files, sources)
    if not (android / "app" / "../../assets").resolve().is_dir():
        errors.append("android/app/../../assets is not the repository's assets folder")
    if not (android / "app/jni/../../..").resolve().joinpath("CMakeLists.txt").is_file():
        errors.append("app/jni/CMakeLists.txt: the repository root is not three folders up")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
