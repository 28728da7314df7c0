#!/usr/bin/env python3
"""Writes every level scene and prefab of the restaurants as JSON documents.

    tools/scenes/gen_scenes.py [--assets DIR] [--check]

Reads the level, commodity, star, upgrade, model, equip and config tables from
assets/GameAssets/Config and lays out one restaurant per level row from a few
parameters (commodities, slots per station, staff kind, counters, furniture groups,
cars, investors, camera range). Output goes under assets/GameAssets/ at the paths the
asset keys name (tools/scenes/REQUIREMENTS.md lists them). --check writes nothing and
fails when the files on disk differ from what would be written.

Python 3 standard library only. The game never runs this; the JSON it writes is shipped.
"""

import argparse
import colorsys
import json
import math
import os
import sys

import collect_pages

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# ---------------------------------------------------------------------------------------
# Camera rig the scenes are laid out for: the camera keeps x = 0 and this height, looks
# toward -z (from the customers' side, so the kitchen is at the top of a portrait screen)
# tilted down by CAMERA_PITCH degrees, and slides along z. The ground point at the centre
# of the view is therefore GROUND_OFFSET below (in z) the camera's own z.
CAMERA_HEIGHT = 16.0
CAMERA_PITCH = 55.0
GROUND_OFFSET = CAMERA_HEIGHT / math.tan(math.radians(CAMERA_PITCH))
SCREEN_ASPECT = 1080.0 / 1920.0  # portrait phone

MODEL_CUSTOMER, MODEL_ALLAROUND, MODEL_RECEPTION, MODEL_PRODUCTION, MODEL_PROTAGONIST = 1, 2, 3, 4, 5
ATTR_ADD_ALMIGHTY, ATTR_ADD_FURNITURE, ATTR_ADD_RECE, ATTR_ADD_PRODUCER = 22, 28, 29, 30

# One colour per character kind (shirts / uniforms); customers vary within their own family.
KIND_COLOR = {
    MODEL_ALLAROUND: "#F28C28",   # orange uniform
    MODEL_RECEPTION: "#2E9E5B",   # green uniform
    MODEL_PRODUCTION: "#7E57C2",  # purple apron under a chef's hat
    MODEL_PROTAGONIST: "#D32F2F", # red, with a crown
}
CUSTOMER_SHIRTS = ["#42A5F5", "#26C6DA", "#5C6BC0", "#29B6F6", "#7986CB", "#4DD0E1",
                   "#64B5F6", "#00ACC1", "#3F51B5", "#81D4FA", "#0288D1", "#9FA8DA"]
SKIN = ["#F1C27D", "#E0AC69", "#C68642", "#8D5524", "#FFDBAC", "#D9A066"]
HAIR = ["#3E2723", "#212121", "#795548", "#FBC02D", "#5D4037", "#BF360C"]
CAR_COLORS = ["#E53935", "#1E88E5", "#FDD835", "#43A047", "#8E24AA", "#FB8C00",
              "#00897B", "#6D4C41", "#546E7A", "#D81B60"]

# Emoji for products, matched against the commodity's names; fallbacks go by position.
PRODUCT_EMOJI = [
    ("burger", "🍔"), ("fries", "🍟"), ("chip", "🍟"), ("cola", "🥤"), ("soda", "🥤"),
    ("drink", "🥤"), ("shake", "🥤"), ("coffee", "☕"), ("latte", "☕"), ("espresso", "☕"),
    ("tea", "🍵"), ("pizza", "🍕"), ("ice", "🍦"), ("cream", "🍦"), ("donut", "🍩"),
    ("doughnut", "🍩"), ("taco", "🌮"), ("burrito", "🌯"), ("sushi", "🍣"), ("ramen", "🍜"),
    ("noodle", "🍜"), ("cake", "🍰"), ("hotdog", "🌭"), ("hot dog", "🌭"), ("sandwich", "🥪"),
    ("salad", "🥗"), ("chicken", "🍗"), ("wing", "🍗"), ("juice", "🧃"), ("dumpling", "🥟"),
    ("bread", "🍞"), ("croissant", "🥐"), ("pancake", "🥞"), ("waffle", "🧇"),
    ("popcorn", "🍿"), ("cookie", "🍪"), ("milk", "🥛"), ("rice", "🍚"), ("curry", "🍛"),
    ("bento", "🍱"), ("egg", "🍳"), ("steak", "🥩"), ("shrimp", "🍤"), ("pie", "🥧"),
    ("bagel", "🥯"), ("pretzel", "🥨"), ("cupcake", "🧁"), ("candy", "🍬"),
    ("chocolate", "🍫"), ("lollipop", "🍭"), ("pasta", "🍝"), ("spaghetti", "🍝"),
    ("soup", "🍲"), ("stew", "🍲"), ("kebab", "🥙"), ("falafel", "🧆"), ("cheese", "🧀"),
    ("corn", "🌽"), ("fish", "🐟"), ("lobster", "🦞"), ("oyster", "🦪"), ("wine", "🍷"),
    ("beer", "🍺"), ("smoothie", "🍹"), ("cocktail", "🍸"), ("mooncake", "🥮"),
    ("skewer", "🍢"), ("oden", "🍢"), ("onigiri", "🍙"), ("fortune", "🥠"), ("melon", "🍈"),
    ("apple", "🍎"), ("strawberr", "🍓"), ("banana", "🍌"), ("watermelon", "🍉"),
]
FALLBACK_EMOJI = ["🍔", "🍟", "🥤", "🍕", "🍦", "🍩", "☕", "🌮", "🍣", "🍜", "🍰", "🌭",
                  "🥪", "🥗", "🍗", "🧃", "🥟", "🥐", "🥞", "🍿"]

# Themes of the restaurants, one per level in turn: floor, kitchen floor, wall, trim. Walls
# and trims also colour the counters, so they keep clear of the staff uniforms above.
THEMES = [
    ("#F3E5C8", "#D7CCC8", "#D9B38C", "#8D4A26"),
    ("#E3F2FD", "#CFD8DC", "#7FB3D5", "#2C5D80"),
    ("#F1F8E9", "#DCEDC8", "#BCAAA4", "#5D4037"),
    ("#FFF3E0", "#E0E0E0", "#FFE082", "#6D4C41"),
    ("#EDE7F6", "#D1C4E9", "#B0BEC5", "#37474F"),
    ("#FFFDE7", "#ECEFF1", "#FFB74D", "#E65100"),
]

EQUIP_QUALITY_COLOR = {1: "#B0BEC5", 2: "#42A5F5", 3: "#AB47BC", 4: "#FFA726", 5: "#EF5350"}
EQUIP_EMOJI = {1: ["🎩", "👒", "🧢", "⛑️", "👑", "🎓"], 2: ["🦺", "👔", "🥼", "👕", "🧥", "👘"],
               3: ["🍳", "🔪", "🥄", "🍴", "🧂", "🥢"]}

# Effects every level can play; the levels' own opening effects are added from the table.
EFFECTS = {
    "fx_caidai": ["🎉", "🎊", "🎉", "🎊", "✨"],
    "fx_coinget": ["🪙", "🪙", "🪙"],
    "fx_waiting": ["💤"],
    "fx_cardbox_open": ["✨", "🎁", "✨"],
    "uiInstant": ["⚡"],
    "uiPerfect": ["⭐"],
    "fx_advertiser_end": ["💨", "✨"],
}
# How high an effect shows above the object it plays at: over a head, over a machine.
EFFECT_HEIGHT = {"fx_waiting": 2.0, "uiInstant": 1.6, "uiPerfect": 1.6}
# Effects played under the camera: they stand in front of it, not at its lens.
CAMERA_EFFECTS = {"fx_caidai"}


# ---------------------------------------------------------------------------------------
# Tables

def load_table(assets, name):
    path = os.path.join(assets, "GameAssets", "Config", name + ".json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def to_int(v, default=0):
    try:
        return int(float(v))
    except (TypeError, ValueError):
        return default


def to_float(v, default=0.0):
    try:
        return float(v)
    except (TypeError, ValueError):
        return default


def int_list(text, sep=","):
    if text is None or text == "":
        return []
    return [to_int(p) for p in str(text).split(sep)]


class Tables:
    """The rows this generator needs, read once."""

    def __init__(self, assets):
        need = ["level", "commodity", "star", "upgrade", "model", "config"]
        rows = {n: load_table(assets, n) for n in need + ["equip"]}
        missing = [n for n in need if rows[n] is None]
        if missing:
            sys.exit("gen_scenes: missing config tables: " + ", ".join(missing))
        self.levels = sorted(rows["level"], key=lambda r: to_int(r.get("Id")))
        self.commodities = rows["commodity"]
        self.stars = {to_int(r.get("Id")): r for r in rows["star"]}
        self.upgrades = rows["upgrade"]
        self.models = rows["model"]
        self.equips = rows["equip"] or []
        self.consts = {str(r.get("Key")): r.get("value") for r in rows["config"]}
        self.all_rows = {}
        for name in ("level", "commodity", "star", "upgrade", "model", "treasure", "equip", "store",
                     "box", "effect", "signin", "config"):
            self.all_rows[name] = load_table(assets, name) or []

    def sprite_keys(self):
        """Every sprite name a row gives in an icon or banner column, or as a frame constant."""
        out = []
        for name, rows in self.all_rows.items():
            for r in rows:
                for k, v in r.items():
                    if not isinstance(v, str) or not v:
                        continue
                    lk = k.lower()
                    if "icon" in lk or "banner" in lk or (name == "config" and v.startswith("frame_")):
                        if v not in out:
                            out.append(v)
        return out

    def commodities_of(self, level_id):
        return [c for c in self.commodities if to_int(c.get("Level")) == level_id]

    def stars_of(self, level):
        return [self.stars[i] for i in int_list(level.get("StarReward")) if i in self.stars]

    def upgrades_of(self, level_id, attr):
        out = []
        for u in self.upgrades:
            if to_int(u.get("Level")) != level_id:
                continue
            parts = int_list(u.get("Effect"))
            if parts and parts[0] == attr:
                out.append((u, parts[1] if len(parts) > 1 else 0))
        return out

    def model_numbers(self, model_type, level_id=None):
        out = []
        for m in self.models:
            if to_int(m.get("Type")) != model_type:
                continue
            if level_id is not None and to_int(m.get("Level")) != level_id:
                continue
            for n in int_list(m.get("ModelPrefab")):
                if n not in out:
                    out.append(n)
        return out

    def leader_model(self):
        return to_int(self.consts.get("LeaderModel"), 0)

    def car_levels(self):
        return {to_int(l.get("Id")) for l in self.levels if to_int(l.get("CustomerType")) == 2}


# ---------------------------------------------------------------------------------------
# Document helpers

def r3(v):
    return [round(float(x), 3) for x in v]


def node(name, pos=None, rot=None, scale=None, tag=None, active=None, renderer=None,
         collider=None, animator=None, nav=None, children=None, prefab=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if active is False:
        n["active"] = False
    t = {}
    if pos and any(abs(x) > 1e-9 for x in pos):
        t["position"] = r3(pos)
    if rot and any(abs(x) > 1e-9 for x in rot):
        t["rotation"] = r3(rot)
    if scale and any(abs(x - 1) > 1e-9 for x in scale):
        t["scale"] = r3(scale)
    if t:
        n["transform"] = t
    if renderer:
        n["renderer"] = renderer
    if collider:
        n["collider"] = collider
    if animator:
        n["animator"] = animator
    if nav:
        n["nav"] = nav
    if prefab:
        n["prefab"] = prefab
    if children:
        n["children"] = children
    return n


def box(size, color, offset=None, order=0):
    r = {"kind": "solid", "shape": "box", "size": r3(size), "color": color}
    if offset:
        r["offset"] = r3(offset)
    if order:
        r["order"] = order
    return r


def cyl(radius, height, color, offset=None):
    r = {"kind": "solid", "shape": "cylinder", "radius": round(radius, 3),
         "height": round(height, 3), "color": color}
    if offset:
        r["offset"] = r3(offset)
    return r


def disc(radius, color, offset=None, order=0):
    r = {"kind": "solid", "shape": "disc", "radius": round(radius, 3), "color": color}
    if offset:
        r["offset"] = r3(offset)
    if order:
        r["order"] = order
    return r


def text(string, size, color):
    return {"kind": "text", "text": string, "size": round(size, 3), "color": color}


def emoji(glyph, size, offset=None):
    r = {"kind": "emoji", "glyph": glyph, "size": round(size, 3)}
    if offset:
        r["offset"] = r3(offset)
    return r


def sprite(name, size, billboard=True, color=None):
    r = {"kind": "sprite", "atlas": "GameFlowAtlas", "sprite": name, "size": r3(size),
         "billboard": billboard}
    if color:
        r["color"] = color
    return r


def anim(*states, default=None, params=None):
    a = {"states": [{"name": s, "length": round(l, 3), "loop": loop} for s, l, loop in states]}
    if default:
        a["default"] = default
    if params:
        a["parameters"] = params
    return a


def prefab_doc(root):
    return {"kind": "prefab", "version": 1, "root": root}


def shade(color, factor):
    """The colour made darker (factor < 1) or lighter (factor > 1)."""
    c = color.lstrip("#")
    rgb = [int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
    h, l, s = colorsys.rgb_to_hls(*rgb)
    l = max(0.0, min(1.0, l * factor))
    rr, gg, bb = colorsys.hls_to_rgb(h, l, s)
    return "#%02X%02X%02X" % (round(rr * 255), round(gg * 255), round(bb * 255))


def commodity_color(index):
    h = (index * 0.61803398875 + 0.05) % 1.0
    rr, gg, bb = colorsys.hls_to_rgb(h, 0.55, 0.65)
    return "#%02X%02X%02X" % (round(rr * 255), round(gg * 255), round(bb * 255))


def product_emoji(row, index):
    names = " ".join(str(row.get(k, "")) for k in ("Commodity_Prefab", "Commodity_Name",
                                                    "Commodity_Icon")).lower()
    for word, glyph in PRODUCT_EMOJI:
        if word in names:
            return glyph
    return FALLBACK_EMOJI[index % len(FALLBACK_EMOJI)]


# ---------------------------------------------------------------------------------------
# Characters

def person(name, shirt, skin, hair, kind, extra_children=(), root_tag=None):
    """A standing figure about 1.5 units tall, facing +z."""
    # The protagonist's hair and crown go with its head: a worn head item hides them all.
    head_children = None
    if kind == MODEL_PROTAGONIST:
        head_children = [
            node("Hair", pos=[0, 0.2, -0.02], renderer=box([0.42, 0.1, 0.42], hair)),
            node("Crown", pos=[0, 0.52, 0], renderer=emoji("👑", 0.36)),
        ]
    children = [
        node("Legs", pos=[0, 0.2, 0], renderer=box([0.36, 0.4, 0.24], shade(shirt, 0.45))),
        node("Body", pos=[0, 0.72, 0], renderer=cyl(0.26, 0.64, shirt)),
        node("Head", pos=[0, 1.2, 0], renderer=cyl(0.2, 0.32, skin), children=head_children),
        node("Eyes", pos=[0, 1.24, 0.2], renderer=box([0.22, 0.05, 0.02], "#263238")),
    ]
    if kind == MODEL_PRODUCTION:
        children.append(node("Hat", pos=[0, 1.5, 0], renderer=cyl(0.22, 0.3, "#FAFAFA")))
        children.append(node("Apron", pos=[0, 0.66, 0.22], renderer=box([0.34, 0.5, 0.04], "#FAFAFA")))
    elif kind == MODEL_RECEPTION:
        children.append(node("Cap", pos=[0, 1.4, 0.04], renderer=box([0.42, 0.1, 0.46], shade(shirt, 0.7))))
        children.append(node("Badge", pos=[0.12, 0.86, 0.26], renderer=box([0.08, 0.08, 0.02], "#FFEB3B")))
    elif kind == MODEL_ALLAROUND:
        children.append(node("Cap", pos=[0, 1.4, 0.04], renderer=box([0.42, 0.1, 0.46], "#FFF3E0")))
        children.append(node("Apron", pos=[0, 0.62, 0.22], renderer=box([0.34, 0.42, 0.04], "#5D4037")))
    elif kind == MODEL_PROTAGONIST:
        pass
    else:
        children.append(node("Hair", pos=[0, 1.4, -0.02], renderer=box([0.42, 0.1, 0.42], hair)))
    children.extend(extra_children)
    return node(name, tag=root_tag, children=children,
                animator=anim(("idle1", 1.2, True), ("idle2", 0.6, True), default="idle1"))


def staff_extras():
    """Attach points every staff model carries: the marker, the carried product, equipment."""
    return [
        node("PointMono", children=[node("ProductPos", pos=[0, 0.95, 0.38])]),
        node("ProDuctItem", pos=[0, 0.9, 0.4], children=[
            node("productPOS", pos=[0, 0.05, 0]),
            node("pricePOS", pos=[0, 0.75, 0]),
        ]),
        node("HeadEquip", pos=[0, 1.4, 0]),
        node("BodyEquip", pos=[0, 0.72, 0]),
        node("HandEquip", pos=[0.34, 0.7, 0.1]),
    ]


def car_model(name, color, index):
    """A small car about 1.6 units long, facing +z, with a driver."""
    wheels = []
    for i, (x, z) in enumerate([(-0.42, 0.5), (0.42, 0.5), (-0.42, -0.5), (0.42, -0.5)]):
        wheels.append(node("Wheel%d" % (i + 1), pos=[x, 0.18, z], rot=[0, 0, 90],
                           renderer=cyl(0.18, 0.14, "#263238")))
    return node(name, children=[
        node("Chassis", pos=[0, 0.38, 0], renderer=box([0.86, 0.36, 1.6], color)),
        node("Cabin", pos=[0, 0.72, -0.1], renderer=box([0.76, 0.32, 0.86], shade(color, 1.3))),
        node("Window", pos=[0, 0.74, 0.34], renderer=box([0.7, 0.24, 0.02], "#B3E5FC")),
        # The level camera sees cars from behind as they drive away along the route.
        node("RearWindow", pos=[0, 0.74, -0.54], renderer=box([0.7, 0.22, 0.02], "#B3E5FC")),
        node("Driver", pos=[0, 1.05, 0], renderer=emoji(["🙂", "😀", "😎", "🤠"][index % 4], 0.4)),
    ] + wheels, animator=anim(("idle1", 1.0, True), ("idle2", 0.5, True), default="idle1"))


# ---------------------------------------------------------------------------------------
# Products

def product_model(name, glyph, color, perfect):
    children = [
        node("Plate", renderer=disc(0.26, "#FAFAFA")),
        node("Icon", pos=[0, 0.28, 0], renderer=emoji(glyph, 0.62 if perfect else 0.5)),
    ]
    if perfect:
        children.insert(0, node("Glow", renderer=disc(0.36, "#FFD54F", order=-1)))
        children.append(node("Sparkle", pos=[0.26, 0.55, 0], renderer=emoji("✨", 0.26)))
    else:
        children.insert(0, node("Rim", renderer=disc(0.3, color, order=-1)))
    return node(name, children=children)


def price_tag(name, animated):
    children = [
        node("Sprite", renderer=sprite("pricetag_bg", [1.1, 0.36])),
        node("Coin", pos=[-0.42, 0, -0.01], renderer=emoji("🪙", 0.26)),
        # Local -z is toward the camera once the tag faces it: coin and amount sit in
        # front of the card. The amount is set when the tag is shown.
        node("Text", pos=[0.1, 0, -0.01], renderer=text("", 0.28, "#3E2723")),
    ]
    if animated:
        return node(name, children=[node("Tag", children=children)],
                    animator=anim(("pricetagup", 1.0, False), ("pricetagup2", 1.0, False),
                                  default="pricetagup"))
    return node(name, children=children)


# ---------------------------------------------------------------------------------------
# Level layout

class Params:
    """What shapes one restaurant."""

    def __init__(self, tables, level):
        self.id = to_int(level.get("Id"))
        self.key = str(level.get("LevelMap") or "Level%d" % self.id)
        self.commodities = tables.commodities_of(self.id)
        stars = tables.stars_of(level)
        self.slots = 1 + sum(1 for s in stars if to_int(s.get("NewFacility")) == 1)
        self.staff_type = to_int(level.get("StaffType"), 1)
        self.cars = to_int(level.get("CustomerType"), 1) == 2
        self.investor = to_int(level.get("IsInvestor")) != 0
        self.furniture = tables.upgrades_of(self.id, ATTR_ADD_FURNITURE)
        self.almighty = 1 + sum(v for _, v in tables.upgrades_of(self.id, ATTR_ADD_ALMIGHTY))
        self.reception = 1 + sum(v for _, v in tables.upgrades_of(self.id, ATTR_ADD_RECE))
        self.production = 1 + sum(v for _, v in tables.upgrades_of(self.id, ATTR_ADD_PRODUCER))
        self.cam_base = to_float(level.get("CameraBase"))
        self.cam_min = to_float(level.get("CameraMin"))
        self.cam_max = to_float(level.get("CameraMax"))
        self.cam_size = to_float(level.get("CameraSize"), 8.0) or 8.0
        self.theme = THEMES[(self.id - 1) % len(THEMES)]
        self.commodity_index = {}


def spread(count, left, right):
    step = (right - left) / count
    return [left + step * (i + 0.5) for i in range(count)]


def point_node(name, pos, yaw=0.0, tag=None):
    return node(name, pos=pos, rot=[0, yaw, 0], tag=tag)


def counter_node(name, x, z, yaw, color, trim):
    """A serving counter: desk, a till, the customer's front point, money and clerk spots."""
    return node(name, pos=[x, 0, z], rot=[0, yaw, 0], children=[
        node("Desk", pos=[0, 0.5, 0], renderer=box([1.5, 1.0, 0.7], color), nav="obstacle"),
        node("Top", pos=[0, 1.02, 0], renderer=box([1.6, 0.05, 0.8], trim)),
        node("Till", pos=[0.5, 1.18, -0.1], renderer=box([0.3, 0.26, 0.26], "#455A64")),
        point_node("SalesPrePos", [0, 0, 1.0], 180),
        point_node("MoneyPos", [-0.2, 1.1, 0.1]),
        point_node("Pos", [0, 0, -1.0], 0),
    ])


def station_node(p, index, row, x, z, width):
    """A station: its body under "Root" and one machine per production slot."""
    c = p.commodities[index]
    color = commodity_color(p.commodity_index[index])
    glyph = product_emoji(c, p.commodity_index[index])
    root = node("Root", tag="Root", children=[
        node("Body", pos=[0, 0.5, -0.55], tag="table", nav="obstacle",
             renderer=box([width, 1.0, 0.8], shade(color, 0.8))),
        node("Board", pos=[0, 1.06, -0.55], tag="table", renderer=box([width + 0.06, 0.08, 0.86], "#ECEFF1")),
        node("Sign", pos=[0, 2.0, -0.75], renderer=emoji(glyph, 0.8)),
        node("SignBack", pos=[0, 2.0, -0.9], renderer=cyl(0.5, 0.06, color)),
    ])
    children = [root]
    xs = spread(p.slots, -width / 2, width / 2)
    mw = max(0.2, min(0.75, width / p.slots - 0.12))
    for s, sx in enumerate(xs):
        children.append(node("Production%d" % (s + 1), tag="Production", pos=[sx, 0, 0.25], children=[
            node("Machine", pos=[0, 0.55, 0], tag="table", nav="obstacle",
                 renderer=box([mw, 1.1, 0.55], shade(color, 1.15))),
            node("Panel", pos=[0, 0.8, 0.28], tag="table", renderer=box([mw * 0.7, 0.3, 0.02], "#37474F")),
            node("Steam", pos=[0, 1.35, 0], renderer=emoji(glyph, 0.34)),
            point_node("ProductionPoint", [0, 0, 0.95], 180),
        ], animator=anim(("idle1", 1.0, True), ("idle2", 0.5, True), default="idle1")))
    return node("Build%d" % to_int(c.get("Id")), pos=[x, 0, z], children=children)


def wall_segments(x0, x1, z0, z1, gaps, color, height=2.4, thick=0.24):
    """Wall boxes along one straight line, leaving the given (from, to) gaps open."""
    horizontal = abs(z1 - z0) < 1e-9
    a, b = (x0, x1) if horizontal else (z0, z1)
    cuts = [(a, b)]
    for g0, g1 in gaps:
        nxt = []
        for s0, s1 in cuts:
            if g1 <= s0 or g0 >= s1:
                nxt.append((s0, s1))
                continue
            if g0 > s0:
                nxt.append((s0, g0))
            if g1 < s1:
                nxt.append((g1, s1))
        cuts = nxt
    out = []
    for s0, s1 in cuts:
        if s1 - s0 < 0.05:
            continue
        mid, length = (s0 + s1) / 2, s1 - s0
        if horizontal:
            pos, size = [mid, height / 2, z0], [length, height, thick]
        else:
            pos, size = [x0, height / 2, mid], [thick, height, length]
        out.append((pos, size))
    return [node("Wall%d" % (i + 1), pos=pos, renderer=box(size, color), nav="obstacle")
            for i, (pos, size) in enumerate(out)]


def tiles(name, x0, x1, z0, z1, colours, tile, order):
    """Flat floor tiles over a rectangle in a checker of the colours: small pieces, so a
    painter's renderer sorts them with what stands on them."""
    children = []
    nx, nz = max(1, math.ceil((x1 - x0) / tile - 1e-6)), max(1, math.ceil((z1 - z0) / tile - 1e-6))
    for i in range(nx):
        for j in range(nz):
            a, b = x0 + i * tile, z0 + j * tile
            w, d = min(tile, x1 - a), min(tile, z1 - b)
            children.append(node("T%d_%d" % (i + 1, j + 1), pos=[a + w / 2, 0, b + d / 2],
                                 renderer=box([w, 0.01, d], colours[(i + j) % len(colours)], order=order)))
    return node(name, children=children)


def walkable(name, x0, x1, z0, z1):
    """The navigation floor: a thin box whose top face is the ground, not drawn itself."""
    return node(name, pos=[(x0 + x1) / 2, -0.05, (z0 + z1) / 2], nav="floor",
                collider={"center": [0, 0, 0], "size": r3([x1 - x0, 0.1, z1 - z0])})


def plant(name, x, z):
    return node(name, pos=[x, 0, z], children=[
        node("Pot", pos=[0, 0.25, 0], renderer=cyl(0.26, 0.5, "#8D6E63"), nav="obstacle"),
        node("Leaves", pos=[0, 0.85, 0], renderer=emoji("🪴", 0.8)),
    ])


def dining_set(name, x, z, color):
    chairs = [node("Chair%d" % (i + 1), pos=[dx, 0.25, dz], renderer=box([0.4, 0.5, 0.4], shade(color, 0.7)))
              for i, (dx, dz) in enumerate([(-0.7, 0), (0.7, 0)])]
    return node(name, pos=[x, 0, z], children=[
        node("Table", pos=[0, 0.4, 0], renderer=cyl(0.45, 0.8, color), nav="obstacle"),
        node("Cup", pos=[0, 0.95, 0], renderer=emoji("☕", 0.3)),
    ] + chairs)


def build_level(p, tables):
    floor_c, kitchen_c, wall_c, trim_c = p.theme
    hw = p.cam_size * SCREEN_ASPECT        # half the visible width at the ground
    x_left = -hw + 0.35
    x_right = hw - (2.9 if p.cars else 0.35)
    inner = x_right - x_left

    # Depths, staff side negative z, customers' side positive; the counters at z = 0.
    if p.staff_type == 2:
        z_recep, z_pass, z_prod, z_kitchen = -1.75, -3.5, -5.1, -7.3
    else:
        z_recep, z_pass, z_prod, z_kitchen = -1.9, None, None, -4.5
    per_row = max(1, int((inner - 1.2) // 2.2))
    rows = math.ceil(len(p.commodities) / per_row) if p.commodities else 1
    z_back = z_kitchen - 4.0 * (rows - 1) - 1.7
    z_front = 9.5

    # Shift in z so the middle of the restaurant sits in the middle of the camera's range.
    view_mid = (p.cam_min + p.cam_max) / 2 - GROUND_OFFSET
    dz = view_mid - (z_back + z_front) / 2

    def Z(z):
        return z + dz

    nodes = []

    # Stations, in commodity order, rows of per_row from the front of the kitchen back.
    stations = []
    for i in range(len(p.commodities)):
        row, col = divmod(i, per_row)
        in_row = min(per_row, len(p.commodities) - row * per_row)
        width_each = (inner - 1.2) / per_row
        xs = spread(in_row, x_left + 0.6 + (per_row - in_row) * width_each / 2,
                    x_right - 0.6 - (per_row - in_row) * width_each / 2)
        stations.append(station_node(p, i, row, xs[col], Z(z_kitchen - 4.0 * row),
                                     min(2.6, width_each - 0.3)))
    nodes.append(node("BuildManager", children=stations))
    nodes.append(node("OrderManager"))
    nodes.append(node("DynCanvas"))

    # Counters: the car window alone at the right wall, or a row of counters at z = 0.
    counter_children = [node("Reserved")]
    n_furn = len(p.furniture)
    lanes = []
    if p.cars:
        counter_children.append(counter_node("Counter1", x_right - 1.5, Z(0), 90, wall_c, trim_c))
        furn_xs = spread(max(1, n_furn), x_left, x_right - 2.4)
    else:
        base = 2 if inner >= 6.0 else 1
        xs = spread(base + n_furn, x_left, x_right)
        order = sorted(range(len(xs)), key=lambda i: (abs(xs[i]), xs[i]))
        base_xs = sorted(xs[i] for i in order[:base])
        furn_xs = sorted(xs[i] for i in order[base:])
        for i, x in enumerate(base_xs):
            counter_children.append(counter_node("Counter%d" % (i + 1), x, Z(0), 0, wall_c, trim_c))
        lanes = base_xs
    groups = []
    for i, (row, _) in enumerate(p.furniture):
        x = furn_xs[i] if i < len(furn_xs) else x_left + 1
        groups.append(node("Furniture%d" % to_int(row.get("Id")), active=False, children=[
            node("Decor", pos=[x, 0, Z(2.0)], children=[
                node("Sign", pos=[0, 2.1, -1.9], renderer=emoji("🛎️", 0.5)),
                point_node("FxPos", [0, 1.0, -2.0]),
            ]),
            counter_node("Counter", x, Z(0), 0, shade(wall_c, 1.15), trim_c),
        ]))
    counter_children.append(node("FurnitureManager", children=groups))
    nodes.append(node("CustomerPointManager", children=counter_children))

    # Order points between the kitchen and the counters.
    if p.staff_type == 2:
        n_pass = 3 if inner >= 7.5 else 2
        pass_children = [node("Reserved")]
        for i, x in enumerate(spread(n_pass, x_left + 0.6, x_right - 0.6)):
            pass_children.append(node("OrderPoint%d" % (i + 1), pos=[x, 0, Z(z_pass)], children=[
                node("Shelf", pos=[0, 0.45, 0], renderer=box([1.3, 0.9, 0.6], "#B0BEC5"), nav="obstacle"),
                node("Top", pos=[0, 0.92, 0], renderer=box([1.4, 0.04, 0.7], "#ECEFF1")),
                point_node("SalesPrePos", [0, 0, 0.9], 180),
                point_node("MoneyPos", [0, 0.95, 0]),
                point_node("Pos", [0, 0, -0.9], 0),
            ]))
        nodes.append(node("TakeOrderPointManager", children=pass_children))

    # Staff points: empty transforms, a model is parented to each one taken.
    def point_rows(count, z, step_back):
        per = max(1, int(inner // 0.9))
        pts = []
        for i in range(count):
            row, col = divmod(i, per)
            n_in = min(per, count - row * per)
            xs = spread(n_in, x_left + 0.3, x_right - 0.3)
            pts.append((xs[col], Z(z - step_back * row)))
        return pts

    if p.staff_type == 2:
        recep = [point_node("RecepPoint%d" % (i + 1), [x, 0, z], 0, tag="RecepPoint")
                 for i, (x, z) in enumerate(point_rows(p.reception, z_recep, 0.0))]
        prod = [point_node("ProducePoint%d" % (i + 1), [x, 0, z], 180)
                for i, (x, z) in enumerate(point_rows(p.production, z_prod, 0.0))]
        npc = [node("Reception", children=recep), node("Production", children=prod)]
    else:
        npc = [point_node("AlmightyPoint%d" % (i + 1), [x, 0, z], 0)
               for i, (x, z) in enumerate(point_rows(p.almighty, z_recep, 0.6))]
    nodes.append(node("NPCManager", children=npc))

    # Where customers come from and go to, or the drive-through route.
    if p.cars:
        xr = hw - 1.25
        route = [
            point_node("StartPos", [xr, 0, Z(z_front + 3.5)], 180),
            point_node("RouteIn", [xr, 0, Z(z_front)], 180),
            point_node("CustomerOrder", [xr, 0, Z(5.4)], 180),
            point_node("Holding1", [xr, 0, Z(3.6)], 180, tag="HoldingPoint"),
            point_node("Holding2", [xr, 0, Z(1.8)], 180, tag="HoldingPoint"),
            point_node("CustomerPickup", [xr, 0, Z(0)], 180),
            point_node("RouteOut", [xr, 0, Z(z_back - 1.0)], 180),
            point_node("EndPos", [xr, 0, Z(z_back - 4.0)], 180),
        ]
        nodes.append(node("CustomerManager", children=route))
        nodes.append(node("XDwindow", pos=[xr + 0.95, 0, Z(5.4)], children=[
            node("MenuBoard", pos=[0, 0, 0], children=[
                node("Post", pos=[0, 0.6, 0], renderer=box([0.12, 1.2, 0.12], "#455A64")),
                node("Board", pos=[0, 1.5, 0], renderer=box([0.1, 0.8, 1.1], trim_c)),
                node("Menu", pos=[-0.1, 1.5, 0], renderer=emoji(product_emoji(p.commodities[0], p.commodity_index[0]) if p.commodities else "🍔", 0.5)),
            ], animator=anim(("idle", 1.0, True), ("call", 0.6, True), default="idle",
                             params=[{"name": "IsPlay", "type": "bool", "value": False}])),
            node("Speaker", pos=[-0.3, 0, 1.0], children=[
                node("Box", pos=[0, 0.55, 0], renderer=box([0.3, 1.1, 0.3], "#607D8B")),
                node("Mic", pos=[0, 1.2, 0], renderer=emoji("📢", 0.35)),
            ], animator=anim(("idle", 1.0, True), ("call", 0.4, True), default="idle",
                             params=[{"name": "IsPlay", "type": "bool", "value": False}])),
        ]))
    else:
        nodes.append(node("CustomerManager", children=[
            point_node("StartPos", [1.4, 0, Z(z_front + 2.4)], 180),
            point_node("EndPos", [-1.4, 0, Z(z_front + 3.4)], 0),
        ]))

    if p.investor:
        # By the entrance, clear of the queues, facing the street and the camera.
        nodes.append(node("InvestorManager", children=[point_node("CreatPoint", [x_left + 1.6, 0, Z(8.0)], 0)]))

    # Floor, walls, decoration.
    env = []
    fx0, fx1, fz0, fz1 = x_left - 0.25, x_right + 0.25, Z(z_back - 0.25), Z(z_front + 0.25)
    env.append(walkable("Floor", fx0, fx1, fz0, fz1))
    kitchen_front = Z((z_pass if z_pass is not None else z_recep) - 0.6)
    env.append(tiles("DiningTiles", fx0, fx1, kitchen_front, fz1, [floor_c, shade(floor_c, 0.94)], 2.0, -10))
    env.append(tiles("KitchenTiles", fx0, fx1, fz0, kitchen_front, [kitchen_c, shade(kitchen_c, 1.08)], 1.5, -10))
    door = [(-2.2, 2.2)] if not p.cars else []
    env += [dict(w, name="Front" + w["name"]) for w in
            wall_segments(x_left - 0.12, x_right + 0.12, Z(z_front), Z(z_front), door, wall_c, height=0.8)]
    env += [dict(w, name="Back" + w["name"]) for w in
            wall_segments(x_left - 0.12, x_right + 0.12, Z(z_back), Z(z_back), [], wall_c, height=3.0)]
    env += [dict(w, name="Left" + w["name"]) for w in
            wall_segments(x_left - 0.12, x_left - 0.12, Z(z_back), Z(z_front), [], shade(wall_c, 0.9))]
    window = [(Z(-1.3), Z(1.3))] if p.cars else []
    env += [dict(w, name="Right" + w["name"]) for w in
            wall_segments(x_right + 0.12, x_right + 0.12, Z(z_back), Z(z_front), window, shade(wall_c, 0.9))]
    if p.cars:
        xr = hw - 1.25
        env.append(tiles("Road", xr - 0.95, xr + 0.95, Z(z_back - 6.0), Z(z_front + 4.0), ["#546E7A"], 2.5, -10))
        for i in range(int((z_front - z_back + 8) // 2.5)):
            env.append(node("Stripe%d" % (i + 1), pos=[xr, 0.0, Z(z_back - 4 + i * 2.5)],
                            renderer=box([0.12, 0.01, 1.0], "#FFF59D", order=-8)))
    else:
        sx0, sx1, sz0, sz1 = x_left - 2.0, x_right + 2.0, Z(z_front + 0.25), Z(z_front + 5.75)
        env.append(walkable("Street", sx0, sx1, sz0, sz1))
        env.append(tiles("Pavement", sx0, sx1, sz0, sz1, ["#B0BEC5", "#A4B2B9"], 2.0, -10))
        env.append(node("Doormat", pos=[0, 0.005, Z(z_front - 0.7)],
                        renderer=box([2.2, 0.01, 0.9], trim_c, order=-8)))
        first = product_emoji(p.commodities[0], p.commodity_index[0]) if p.commodities else "🍔"
        # The front wall stays low so the camera, looking in from the street, sees the queues.
        env.append(node("ShopSign", pos=[0, 2.2, Z(z_front + 0.1)], children=[
            node("Board", renderer=box([2.6, 0.6, 0.12], trim_c)),
            node("Logo", pos=[0, 0, 0.1], renderer=emoji(first, 0.7)),
        ]))
    # A mat on every queue place in front of a counter shows where its queue forms.
    for i, x in enumerate(lanes):
        env.append(node("QueueMats%d" % (i + 1), children=[
            node("Mat%d" % (k + 1), pos=[x, 0.006, Z(1.0 + k)], renderer=box([0.8, 0.01, 0.8], shade(trim_c, 1.6), order=-8))
            for k in range(6)]))
    for i, z in enumerate((3.0, 6.0)):
        env.append(plant("PlantSideL%d" % (i + 1), x_left + 0.4, Z(z)))
        if not p.cars:
            env.append(plant("PlantSideR%d" % (i + 1), x_right - 0.4, Z(z)))
    for i, z in enumerate(range(int(z_back) + 2, int(z_front) - 1, 4)):
        env.append(node("WindowL%d" % (i + 1), pos=[x_left + 0.02, 1.5, Z(z)],
                        renderer=box([0.04, 0.9, 1.6], "#B3E5FC")))
    env.append(plant("PlantKitchenL", x_left + 0.45, Z(z_back + 0.5)))
    env.append(plant("PlantKitchenR", x_right - 0.45, Z(z_back + 0.5)))
    env.append(plant("PlantFrontL", x_left + 0.45, Z(z_front - 0.5)))
    if not p.cars:
        env.append(plant("PlantFrontR", x_right - 0.45, Z(z_front - 0.5)))
        # Terrace tables outside, so the queues inside have the room to grow.
        env.append(dining_set("TerraceL", x_left + 1.2, Z(z_front + 2.2), trim_c))
        env.append(dining_set("TerraceR", x_right - 1.2, Z(z_front + 2.2), trim_c))
    else:
        env.append(dining_set("Dining", x_left + 1.2, Z(6.5), trim_c))
    nodes.append(node("Environment", children=env))

    return {"kind": "scene", "version": 1, "name": p.key,
            "navigation": {"agentRadius": 0.3, "agentHeight": 1.8, "maxClimb": 0.2, "cellSize": 0.1},
            "nodes": nodes}


# ---------------------------------------------------------------------------------------
# Prefabs

def ui_prefabs(max_lines):
    out = {}

    def ui(name, rect=None, comps=(), children=None, active=None):
        n = {"name": name}
        if active is False:
            n["active"] = False
        n["components"] = [{"type": "RectTransform", "fields": rect or {"stretch": True}}] + list(comps)
        if children:
            n["children"] = children
        return n

    def image(sprite_name, **fields):
        f = {"atlas": "GameFlowAtlas", "sprite": sprite_name, "raycastTarget": False}
        f.update(fields)
        return {"type": "Image", "fields": f}

    # The world overlay: a screen canvas under the screens' own, whose pieces stand over
    # people and cars. Nothing on it takes the pointer, so taps reach the restaurant.
    out["UI/ReckonTimePage.prefab"] = prefab_doc(ui(
        "ReckonTimePage", None, [{"type": "Canvas", "fields": {"sortingOrder": -10}}]))
    # Pieces are anchored at the overlay's bottom-left corner: their position is the screen
    # point of the world point they stand over.
    corner = {"anchorMin": [0, 0], "anchorMax": [0, 0]}
    out["UI/ReckonTime.prefab"] = prefab_doc(ui(
        "ReckonTime", dict(corner, sizeDelta=[104, 104]), [{"type": "ReckonTime"}], [
            ui("Bg", None, [image("clock_bg")]),
            ui("TimeIcon", {"stretch": True}, [image(
                "clock_fill", type="filled", fillMethod="radial360", fillOrigin=2, fillAmount=0)]),
            ui("Hand", {"sizeDelta": [56, 56]}, [{"type": "Text", "fields": {
                "text": "⏱️", "fontSize": 40, "alignment": "middleCenter", "raycastTarget": False}}]),
        ]))
    bubble = ui("OrderDemand", dict(corner, sizeDelta=[128, 116]), [{"type": "OrderDemand"}], [
        ui("Bubble", None, [image("bubble")]),
        ui("OrderItem", None, (), [
            ui("GoodsIcon", {"anchoredPosition": [-6, 6], "sizeDelta": [84, 84]}, [image("bubble_icon")]),
            ui("numBg", {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-12, 14],
                         "sizeDelta": [50, 50]}, [image("num_bg")], [
                ui("num", None, [{"type": "Text", "fields": {
                    "text": "", "fontSize": 34, "color": "#FFFFFF", "alignment": "middleCenter",
                    "wrap": False, "raycastTarget": False}}]),
            ]),
        ], active=False),
    ])
    out["UI/OrderDemand.prefab"] = prefab_doc(bubble)
    # A car's group: one bubble per possible order line, in a row that fits the bubbles shown,
    # rising from the point over the car.
    out["UI/OrderDemands.prefab"] = prefab_doc(ui(
        "OrderDemands", dict(corner, pivot=[0.5, 0], sizeDelta=[128, 116]), [
            {"type": "GridLayoutGroup", "fields": {
                "cellSize": [128, 116], "spacing": [6, 0], "constraint": "fixedRowCount",
                "constraintCount": 1, "fitContent": True}},
            {"type": "OrderDemands"}],
        [node("OrderDemand%d" % (i + 1), prefab="Assets/GameAssets/UI/OrderDemand.prefab")
         for i in range(max_lines)]))

    # The overlay that offers the first boost once the lock lifts: a canvas of its own over
    # the screens, a shade that takes the pointer and one button.

    def label(name, string, size, rect):
        return ui(name, rect, [{"type": "Text", "fields": {
            "text": string, "fontSize": size, "color": "#FFFFFF", "alignment": "middleCenter",
            "raycastTarget": False}}])

    out["UI/BoostGuide.prefab"] = prefab_doc(node("BoostGuide", children=[
        ui("Canvas", {}, [{"type": "Canvas", "fields": {"sortingOrder": 60}}], [
            ui("BoostGuide", None, [{"type": "Image", "fields": {"color": "#00000099"}}], [
                ui("btnBoostNew", {"sizeDelta": [600, 220]},
                   [{"type": "Image", "fields": {"color": "#FFA000"}}, {"type": "Button"}], [
                    label("Icon", "🚀", 96, {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                            "anchoredPosition": [100, 0], "sizeDelta": [140, 140]}),
                    ui("Layout", {"anchoredPosition": [70, 0], "sizeDelta": [400, 200]}, (), [
                        label("lblReward", "", 60, {"anchoredPosition": [0, 40], "sizeDelta": [400, 80]}),
                        label("txtTime", "", 44, {"anchoredPosition": [0, -45], "sizeDelta": [400, 60]}),
                    ]),
                ]),
            ]),
        ]),
    ]))
    return out


def tip_prefab():
    """The build tips: one list of unlock markers and one of level-up markers, each row a
    hidden template copied per station. The unlock marker's collider takes taps."""
    unlock = node("unlockTip", active=False,
                  collider={"center": [0, 0.9, -0.3], "size": [2.4, 1.8, 1.6]},
                  children=[
                      node("Spot", pos=[0, 0.01, -0.3], renderer=box([2.3, 0.02, 1.3], "#FFFFFF55", order=-1)),
                      node("Lock", pos=[0, 1.95, -0.4], renderer=emoji("🔒", 0.7)),
                      node("Card", pos=[0, 1.2, -0.4], renderer=dict(sprite("tip_lock_bg", [1.9, 0.66]), order=1)),
                      # The affordable look: the card turns green.
                      node("up", active=False, pos=[0, 1.2, -0.4],
                           renderer=dict(sprite("tip_unlock_bg", [1.9, 0.66]), order=2)),
                      node("txtPrice", pos=[0, 1.2, -0.4], renderer=dict(text("", 0.42, "#FFFFFF"), order=3)),
                  ])
    unlock["components"] = [{"type": "ColliderMono"}]
    up = node("upTip", active=False, children=[
        node("Icon", pos=[0, 2.9, -0.75], renderer=emoji("⬆️", 0.6)),
    ])
    lists = []
    for name, row in (("unlockList", unlock), ("upList", up)):
        n = node(name, children=[row])
        n["components"] = [{"type": "ItemList", "fields": {
            "content": {"node": "TipManager/" + name},
            "template": {"node": "TipManager/%s/%s" % (name, row["name"])}}}]
        lists.append(n)
    root = node("TipManager", children=lists)
    root["components"] = [{"type": "TipManager", "fields": {
        "upList": {"node": "TipManager/upList"}, "unlockList": {"node": "TipManager/unlockList"}}}]
    return prefab_doc(root)


def effect_prefab(name, glyphs, camera):
    children = []
    n = len(glyphs)
    for i, g in enumerate(glyphs):
        ang = (i / max(1, n)) * 2 * math.pi
        r = 0.0 if n == 1 else (2.0 if camera else 0.35)
        base = [0, 0, 8.0] if camera else [0, EFFECT_HEIGHT.get(name, 0.8), 0]
        children.append(node("Part%d" % (i + 1),
                             pos=[base[0] + r * math.cos(ang), base[1] + r * math.sin(ang), base[2]],
                             renderer=emoji(g, 1.2 if camera else 0.5)))
    return prefab_doc(node(name, children=children,
                           animator=anim(("play", 1.0, False), default="play")))


def generate(tables):
    files = {}
    atlas = {}  # sprite name -> sprite entry

    # Commodities: one colour and emoji each, across the whole game.
    all_comm = tables.commodities
    comm_index = {id(c): i for i, c in enumerate(all_comm)}

    # Levels.
    car_npcs = set()
    walk_npcs = set()
    level_effects = []
    max_lines = 1
    for level in tables.levels:
        p = Params(tables, level)
        p.commodity_index = {i: comm_index[id(c)] for i, c in enumerate(p.commodities)}
        files["Scene/%s.scene" % p.key] = build_level(p, tables)
        nums = tables.model_numbers(MODEL_CUSTOMER, p.id)
        (car_npcs if p.cars else walk_npcs).update(nums)
        eff = str(level.get("BeginEffect") or "")
        if eff and eff not in EFFECTS and eff not in level_effects:
            level_effects.append(eff)
        if p.cars:
            counts = [to_int(e.split(",")[0]) for e in str(level.get("Order_Max") or "").split("|") if e]
            max_lines = max([max_lines, len(p.commodities)] + counts)

    # Customers: people, or cars for the numbers only car levels use.
    for n in sorted(walk_npcs | car_npcs | set(tables.model_numbers(MODEL_CUSTOMER))):
        if n in car_npcs and n not in walk_npcs:
            files["Prefab/ch/npc%d.prefab" % n] = prefab_doc(
                car_model("npc%d" % n, CAR_COLORS[n % len(CAR_COLORS)], n))
        else:
            files["Prefab/ch/npc%d.prefab" % n] = prefab_doc(person(
                "npc%d" % n, CUSTOMER_SHIRTS[n % len(CUSTOMER_SHIRTS)], SKIN[n % len(SKIN)],
                HAIR[(n * 7) % len(HAIR)], MODEL_CUSTOMER))
    files["Prefab/ch/car.prefab"] = prefab_doc(car_model("car", CAR_COLORS[0], 0))

    # Staff and the protagonist: the kind of a number is the first kind that names it.
    kinds = {}
    for k in (MODEL_PROTAGONIST, MODEL_ALLAROUND, MODEL_RECEPTION, MODEL_PRODUCTION):
        for n in tables.model_numbers(k):
            kinds.setdefault(n, k)
    if tables.leader_model():
        kinds[tables.leader_model()] = MODEL_PROTAGONIST
    for n, k in sorted(kinds.items()):
        files["Prefab/ch/ch%d.prefab" % n] = prefab_doc(person(
            "ch%d" % n, KIND_COLOR[k], SKIN[(n + 2) % len(SKIN)], HAIR[n % len(HAIR)], k,
            extra_children=staff_extras()))

    # Products, the perfect variants and their icons.
    for i, c in enumerate(all_comm):
        color, glyph = commodity_color(i), product_emoji(c, i)
        for key, perfect in (("Commodity_Prefab", False), ("Prefect_Prefab", True)):
            name = str(c.get(key) or "")
            if name:
                files["Prefab/product/%s.prefab" % name] = prefab_doc(product_model(name, glyph, color, perfect))
        icon = str(c.get("Commodity_Icon") or "")
        if icon:
            atlas[icon] = {"name": icon, "emoji": glyph, "size": [96, 96]}
    files["Prefab/product/pricetag.prefab"] = prefab_doc(price_tag("pricetag", False))
    files["Prefab/product/pricetagAni.prefab"] = prefab_doc(price_tag("pricetagAni", True))
    files["Prefab/product/product.prefab"] = prefab_doc(node("product", children=[
        node("Tray", renderer=disc(0.34, "#CFD8DC", order=-1)),
        node("productPOS", pos=[0, 0.05, 0]),
        node("pricePOS", pos=[0, 0.8, 0]),
    ]))
    files["Prefab/product/InvestorPre.prefab"] = prefab_doc(person(
        "InvestorPre", "#263238", SKIN[0], "#9E9E9E", MODEL_CUSTOMER, root_tag="InvestorObjMono",
        extra_children=[
            node("Tie", pos=[0, 0.86, 0.26], renderer=box([0.08, 0.3, 0.02], "#C62828")),
            node("Case", pos=[0.38, 0.35, 0], renderer=box([0.14, 0.3, 0.4], "#6D4C41")),
            node("Money", pos=[0, 2.0, 0], renderer=emoji("💰", 0.55)),
        ]))

    files["Prefab/fx_cardbox.prefab"] = prefab_doc(node(
        "fx_cardbox", collider={"center": [0, 0.6, 0], "size": [1.0, 1.2, 1.0]}, children=[
            node("Box", pos=[0, 0.35, 0], renderer=box([0.7, 0.7, 0.7], "#C8A165")),
            node("Tape", pos=[0, 0.71, 0], renderer=box([0.72, 0.02, 0.16], "#8D6E63")),
            node("Mark", pos=[0, 1.15, 0], renderer=emoji("❓", 0.4)),
        ], animator=anim(("idle", 1.0, True), default="idle")))

    for name, glyphs in EFFECTS.items():
        files["Fx/%s.prefab" % name] = effect_prefab(name, glyphs, name in CAMERA_EFFECTS)
    for name in level_effects:
        files["Fx/%s.prefab" % name] = effect_prefab(name, ["🎊", "🎉", "✨", "🎊", "🎉", "✨"], True)

    files.update(ui_prefabs(max(2, max_lines)))
    files.update(collect_pages.pages(tables.all_rows.get("box", [])))
    files["Prefab/ui/TipManager.prefab"] = tip_prefab()

    # Equipment pieces, shaped by slot and coloured by quality. A worn hat or jacket takes
    # the place of the protagonist's own head or body, so it brings its own.
    leader = tables.leader_model()
    leader_skin = SKIN[(leader + 2) % len(SKIN)]
    for i, e in enumerate(tables.equips):
        name = str(e.get("Prefab") or "")
        if not name:
            continue
        t, q = to_int(e.get("Type"), 1), to_int(e.get("Quality"), 1)
        glyph = EQUIP_EMOJI.get(t, EQUIP_EMOJI[1])[i % 6]
        col = EQUIP_QUALITY_COLOR.get(q, "#B0BEC5")
        if t == 1:
            parts = [node("Face", pos=[0, -0.2, 0], renderer=cyl(0.2, 0.32, leader_skin)),
                     node("Hat", pos=[0, 0.1, 0], renderer=cyl(0.24, 0.2, col))]
        elif t == 2:
            parts = [node("Vest", renderer=cyl(0.28, 0.64, col))]
        else:
            parts = [node("Grip", renderer=box([0.08, 0.3, 0.08], col))]
        files["equipment/%s.prefab" % name] = prefab_doc(node(name, children=parts + [
            node("Icon", pos=[0, 0.35, 0.2], renderer=emoji(glyph, 0.3))]))
        icon = str(e.get("Icon") or "")
        if icon and icon not in atlas:
            atlas[icon] = {"name": icon, "emoji": glyph, "size": [96, 96]}

    # The other sprites the tables name (upgrade, shop, box, treasure, map and frame pictures).
    first_emoji = {}
    for level in tables.levels:
        comms = tables.commodities_of(to_int(level.get("Id")))
        if comms:
            first_emoji[to_int(level.get("Id"))] = product_emoji(comms[0], comm_index[id(comms[0])])
    for name in tables.sprite_keys():
        if name not in atlas:
            atlas[name] = table_sprite(name, tables, first_emoji)

    # The sprites the prefabs above draw with.
    for s in [
        {"name": "pricetag_bg", "shape": "roundrect", "color": "#FFFFFFEE", "size": [160, 52], "radius": 24},
        {"name": "clock_bg", "shape": "circle", "color": "#37474FCC", "size": [96, 96]},
        {"name": "clock_fill", "shape": "ring", "color": "#66BB6A", "size": [88, 88], "thickness": 12},
        {"name": "bubble", "shape": "roundrect", "color": "#FFFFFF", "size": [120, 104], "radius": 30},
        {"name": "bubble_icon", "shape": "circle", "color": "#FFFFFF00", "size": [64, 64]},
        {"name": "num_bg", "shape": "circle", "color": "#E53935", "size": [48, 48]},
        {"name": "shade", "shape": "rect", "color": "#00000099", "size": [64, 64]},
        {"name": "tip_lock_bg", "shape": "roundrect", "color": "#546E7AEE", "size": [200, 66], "radius": 28},
        {"name": "tip_unlock_bg", "shape": "roundrect", "color": "#43A047F2", "size": [200, 66], "radius": 28},
        {"name": "button_boost", "shape": "roundrect", "color": "#FFA000", "size": [360, 120], "radius": 36},
    ] + collect_pages.sprites():
        atlas.setdefault(s["name"], s)
    files["Atlas/GameFlowAtlas.spriteatlas"] = {
        "kind": "atlas", "version": 1, "sprites": [atlas[k] for k in sorted(atlas)]}
    return files


UPGRADE_EMOJI = [("allprice", "💰"), ("price", "💲"), ("cook", "🍳"), ("time", "⏱️"), ("speed", "👟"),
                 ("waiter", "🛎️"), ("clerk", "🙋"), ("customer", "👥"), ("training", "📚"),
                 ("furniture", "🪑")]
NAMED_EMOJI = {"badge_staff": "🏅", "signin_gold": "🪙", "signin_diamond": "💎", "shop_gold_small": "🪙",
               "shop_gold_big": "💰", "shop_diamond_small": "💎", "shop_diamond_big": "💎",
               "icon_box_wood": "📦", "icon_box_silver": "🎁", "icon_box_gold": "🏆"}
TREASURE_EMOJI = ["💎", "🏺", "👑", "💍", "🗝️", "📜", "🪙", "🔮"]
CHAPTER_EMOJI = ["🏘️", "🏙️", "🏝️", "🏔️", "🌆", "🏯"]
FRAME_COLOR = {"green": "#43A047", "white": "#ECEFF1", "orange": "#FB8C00", "purple": "#8E24AA",
               "blue": "#1E88E5", "red": "#E53935", "gold": "#FFB300", "grey": "#9E9E9E"}


def number_in(name):
    digits = "".join(ch if ch.isdigit() else " " for ch in name).split()
    return int(digits[-1]) if digits else 0


def table_sprite(name, tables, comm_emoji):
    """A drawable for a sprite name the tables give: emoji where one fits, else a shape."""
    if name in NAMED_EMOJI:
        return {"name": name, "emoji": NAMED_EMOJI[name], "size": [96, 96]}
    if name.startswith("up_"):
        for word, glyph in UPGRADE_EMOJI:
            if word in name:
                return {"name": name, "emoji": glyph, "size": [96, 96]}
    if name.startswith("treasure_"):
        return {"name": name, "emoji": TREASURE_EMOJI[number_in(name) % len(TREASURE_EMOJI)], "size": [96, 96]}
    if name.startswith("chapter_name_"):
        return {"name": name, "shape": "roundrect", "color": commodity_color(number_in(name) + 3),
                "size": [320, 80], "radius": 24}
    if name.startswith("chapter_"):
        return {"name": name, "emoji": CHAPTER_EMOJI[number_in(name) % len(CHAPTER_EMOJI)], "size": [128, 128]}
    if name.startswith("map_level_"):
        level = number_in(name)
        glyph = comm_emoji.get(level, "🏪")
        return {"name": name, "emoji": glyph, "size": [160, 160]}
    if name.startswith("frame_"):
        colour = FRAME_COLOR.get(name.split("_")[1] if "_" in name else "", "#9E9E9E")
        if name.endswith("_unknown"):
            colour = shade(colour, 0.6)
        return {"name": name, "shape": "roundrect", "color": colour, "size": [128, 128], "radius": 16,
                "border": [20, 20, 20, 20]}
    if name.startswith("banner_"):
        return {"name": name, "shape": "roundrect", "color": commodity_color(sum(map(ord, name))),
                "size": [480, 120], "radius": 28}
    return {"name": name, "shape": "circle", "color": commodity_color(sum(map(ord, name))), "size": [96, 96]}


def dump(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1, separators=(",", ":")) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--check", action="store_true", help="compare with the files on disk")
    args = ap.parse_args()
    tables = Tables(args.assets)
    files = generate(tables)
    base = os.path.join(args.assets, "GameAssets")
    stale = []
    for rel, doc in sorted(files.items()):
        path = os.path.join(base, rel)
        text = dump(doc)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(rel)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if args.check:
        for rel in stale:
            print("out of date: " + rel)
        return 1 if stale else 0
    print("gen_scenes: %d files, %d written" % (len(files), len(stale)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
