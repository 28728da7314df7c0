#!/usr/bin/env python3
"""Checks of the source tree that no compiler makes.

  includes   no source #includes a .cpp: what two targets share is a library
  run-state  every static that holds run state in engine/ or game/ is forgotten when a
             run ends: its file (or the .h/.cpp beside it) registers a reset with
             engine::RunState, or the static is listed below as kept for the process

Usage: check_sources.py [includes|run-state|self-test] [--root DIR]
"""
import argparse
import pathlib
import re
import sys

# Statics that are not run state, by file name and variable, with the reason.
KEPT_FOR_THE_PROCESS = {
    ("Assert.cpp", "handler"): "the assert handler, which tests replace for their own scope",
    ("Log.cpp", "s"): "the process's log sinks; captures belong to their scopes",
    ("Handle.cpp", "next"): "generations only grow, so a stale handle never matches",
    ("Object.cpp", "objectTable"): "handle tables whose slots are freed with their objects",
    ("Object.cpp", "componentTable"): "handle tables whose slots are freed with their objects",
    ("Object.cpp", "hierarchyVersion"): "only grows, so a value once read never matches a later hierarchy",
    ("Object.cpp", "slots"): "a number for each component type: facts of the program, not of a run",
    ("Object.h", "known"): "which component types are a given type: facts of the program, not of a run",
    ("ComponentRegistry.cpp", "t"): "component types, registered once by name",
    ("Components.cpp", "done"): "registers the scene-file components once",
    ("Fields.cpp", "place"): "the place a message names, set around each read",
    ("Fonts.cpp", "s"): "the system's fonts, the same for every run",
    ("App.cpp", "g_app"): "the running App, set and cleared by its constructor and destructor",
    ("World.cpp", "g_current"): "the current World, set and cleared by its constructor and destructor",
    ("MonoSingleton.h", "newest_"): "the newest instance, cleared by its destructor",
    ("Singleton.h", "instance"): "a plain singleton lives as long as the process by definition",
    ("Containers.h", "map"): "item holders, which every container removes itself from",
    ("TimeTool.cpp", "start"): "the start-up log's stopwatch, restarted by StartRecord",
    ("UICurrencyCollect.h", "timeToStop"): "a tuning value that nothing changes",
    ("RenderHost.h", "current_"): "the running host, set and cleared by the App's constructor and destructor",
    ("SceneBuilder.cpp", "g_prefabs"): "the prefab source, installed once before main by the asset system",
    ("SdlAddons.cpp", "g_ttf"): "a library opened on first use, which stays open for the process",
    ("SdlAddons.cpp", "g_image"): "a library opened on first use, which stays open for the process",
    ("SdlAddons.cpp", "g_vorbisfile"): "a library opened on first use, which stays open for the process",
}

REGISTERS = re.compile(r"\bRunStateReset\b|\bRunState::Register\b")
# Weak handles read as none once their object is gone with the run's world.
WEAK = re.compile(r"^(?:std::vector<\s*)?(?:engine::)?(?:ObjectRef|Ref<[\w:]+>)\s*>?$")
STATIC = re.compile(r"^\s*(?:inline\s+)?static\s+(?:inline\s+)?(?P<rest>.*)$")
# A namespace-scope variable of a .cpp: a declaration at column 0 that is not a definition
# of a class member (those are checked where the class declares them).
GLOBAL = re.compile(r"^(?P<type>[A-Za-z_][\w:<>,*& ]*?[\s*&])(?P<name>[A-Za-z_]\w*)\s*(?:=[^;]*|\{[^;]*\})?;\s*(?://.*)?$")
NOT_A_GLOBAL = re.compile(r"^(?:using|typedef|return|extern|friend|template|namespace|class|struct|enum|union|static_assert|[A-Z]\w*::)\b")
INCLUDES_CPP = re.compile(r'^\s*#\s*include\s*[<"][^">]*\.(?:cpp|cc|cxx)[">]')


def without_templates(text):
    # Drops template arguments so that "std::function<void()>" reads as one type.
    prev = None
    while prev != text:
        prev = text
        text = re.sub(r"<[^<>]*>", "", text)
    return text


def declared_statics(lines, is_cpp):
    """(line number, name, type) of each variable with static storage that is not const."""
    found = []
    for n, line in enumerate(lines, 1):
        code = line.split("//")[0]
        m = STATIC.match(code)
        if m:
            rest = m.group("rest").strip()
            if not re.match(r"(?:constexpr|const|consteval|_assert|cast)\b", rest):
                head = without_templates(re.split(r"=|\{", rest, maxsplit=1)[0])
                if "(" not in head and "operator" not in head:
                    names = re.findall(r"[A-Za-z_]\w*", head)
                    if names:
                        t = re.match(r"(?P<type>.*?)\b%s\s*(?:=|\{|;|$)" % re.escape(names[-1]), rest)
                        found.append((n, names[-1], t.group("type").strip() if t else ""))
        elif is_cpp and not line.startswith(" "):
            g = GLOBAL.match(code.rstrip())
            if g and not NOT_A_GLOBAL.match(code) and not re.match(r"(?:const|constexpr)\b", code):
                found.append((n, g.group("name"), g.group("type").strip()))
    return found


def check_run_state(root):
    problems = []
    files = sorted(p for d in ("engine", "game") for p in (root / d).rglob("*") if p.suffix in (".h", ".cpp"))
    texts = {p: p.read_text(encoding="utf-8") for p in files}
    for path, text in texts.items():
        pair = path.with_suffix(".cpp" if path.suffix == ".h" else ".h")
        registered = REGISTERS.search(text) or (pair in texts and REGISTERS.search(texts[pair]))
        for n, name, typ in declared_statics(text.splitlines(), path.suffix == ".cpp"):
            if registered or WEAK.match(typ) or (path.name, name) in KEPT_FOR_THE_PROCESS:
                continue
            problems.append(
                f"{path.relative_to(root)}:{n}: '{name}' is static state that no run end forgets: register "
                f"its reset in this file (engine/core/RunState.h) or, if the process keeps it on purpose, "
                f"list it in tools/tree/check_sources.py with the reason")
    return problems


def check_includes(root):
    problems = []
    for d in ("engine", "game", "app", "tests", "bench", "fuzz", "tools"):
        for path in sorted((root / d).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if INCLUDES_CPP.match(line):
                    problems.append(f"{path.relative_to(root)}:{n}: includes a source file; link its library instead")
    return problems


def self_test():
    # Each case: source lines, whether it is a .cpp, the names that must be found.
    cases = [
        (["class A {", "  static int count;", "  static inline bool on_ = false;", "};"], False, ["count", "on_"]),
        (["  static std::function<void()> hook;"], False, ["hook"]),
        (["State& S() {", "  static State s;", "  return s;", "}"], True, ["s"]),
        (["  static constexpr int kMax = 3;", "  static const std::string kName;", "  static void Reset();",
          "  static std::function<void()> Regist(std::string key);", "  static T* I() {"], False, []),
        (["namespace {", "App* g_app = nullptr;", "using engine::Input;", "const int kLimit = 2;", "}  // namespace"],
         True, ["g_app"]),
        (["bool ConfigManager::loaded = false;", "  return x;"], True, []),
    ]
    failed = 0
    for lines, is_cpp, want in cases:
        got = [name for _, name, _ in declared_statics(lines, is_cpp)]
        if got != want:
            failed += 1
            print(f"self-test: {lines!r}: found {got}, want {want}")
    registered = "const engine::RunStateReset kForget{\"X\", &X::Reset};"
    if not REGISTERS.search(registered):
        failed += 1
        print("self-test: a registration was not recognised")
    for typ, weak in (("engine::ObjectRef", True), ("std::vector<Ref<Canvas>>", True), ("engine::Ref<BasePage>", True),
                      ("std::vector<engine::Ref<BasePage>>", True), ("std::string", False), ("State", False)):
        if bool(WEAK.match(typ)) != weak:
            failed += 1
            print(f"self-test: {typ} read as {'weak' if not weak else 'not weak'}")
    if INCLUDES_CPP.match('#include "app/GameStart.cpp"') is None or INCLUDES_CPP.match('#include "a/b.h"'):
        failed += 1
        print("self-test: the include check misreads")
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["includes", "run-state", "self-test"])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path)
    args = parser.parse_args()
    if args.check == "self-test":
        failed = self_test()
        print("self-test: " + ("ok" if not failed else f"{failed} failed"))
        return 1 if failed else 0
    problems = check_includes(args.root) if args.check == "includes" else check_run_state(args.root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
