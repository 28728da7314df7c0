"""Layouts of the pages of the things to collect: the shop and its odds dialog, the box
reveal, the equipment page with its item and boosts dialogs, the seven-day sign-in and
the treasures with their dialog; and the sprites they draw with.

    pages(box_rows) -> {relative path: prefab document}
    sprites()       -> [sprite entries of the atlas "GameFlowAtlas"]

Used by gen_scenes.py. The child names are those the page classes look up
(game/screens/*Page.cpp); positions are canvas units of the 1080 x 1920 reference screen,
the top bar keeping the top 190 units.
"""

QUALITY_COLOR = {1: "#ABABAB", 2: "#66B548", 3: "#BF68F6", 4: "#E3A251", 5: "#EB4D3C"}
QUALITY_WORD = {1: "common", 2: "rare", 3: "epic", 4: "legendary", 5: "ultimate"}
INK = "#4E342E"        # dark text on light cards
SOFT_INK = "#8D6E63"   # secondary text
ATLAS = "GameFlowAtlas"


def _shade(color, k):
    c = color.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02X%02X%02X" % (int(r * k), int(g * k), int(b * k))


# ---- document helpers


def ui(name, rect=None, comps=(), children=None, active=None, animator=None, scale=None):
    n = {"name": name}
    if active is False:
        n["active"] = False
    if scale:
        n["transform"] = {"scale": [scale, scale, 1]}
    if animator:
        n["animator"] = animator
    n["components"] = [{"type": "RectTransform", "fields": rect if rect is not None else {"stretch": True}}]
    n["components"] += list(comps)
    if children:
        n["children"] = children
    return n


def at(x, y, w, h, anchor=(0.5, 0.5), pivot=None):
    r = {}
    if tuple(anchor) != (0.5, 0.5):
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor)
    if pivot:
        r["pivot"] = list(pivot)
    r["anchoredPosition"] = [x, y]
    r["sizeDelta"] = [w, h]
    return r


def top(x, y, w, h):
    """Centred `y` (negative) below the top edge of the parent."""
    return at(x, y, w, h, anchor=(0.5, 1))


def ptop(x, y, w, h):
    """Its own top edge `y` (negative) below the top edge of the parent."""
    return at(x, y, w, h, anchor=(0.5, 1), pivot=(0.5, 1))


def image(color="#FFFFFF", sprite=None, sliced=False, raycast=True):
    f = {}
    if color != "#FFFFFF":
        f["color"] = color
    if sprite:
        f["atlas"] = ATLAS
        f["sprite"] = sprite
        if sliced:
            f["type"] = "sliced"
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def text(string, size, color=INK, align="middleCenter"):
    return {"type": "Text", "fields": {"text": string, "fontSize": size, "color": color,
                                       "alignment": align, "raycastTarget": False}}


def label(name, string, size, rect, color=INK, align="middleCenter", active=None):
    # A line of text takes about 1.5 times its font size; a box is never less.
    if "sizeDelta" in rect:
        rect = dict(rect, sizeDelta=[rect["sizeDelta"][0], max(rect["sizeDelta"][1], int(size * 1.5 + 0.5))])
    return ui(name, rect, [text(string, size, color, align)], active=active)


def button(name, rect, sprite, caption=None, size=44, children=(), active=None):
    kids = []
    if caption is not None:
        kids.append(label("label", caption, size, {"stretch": True}, "#FFFFFF"))
    kids += list(children)
    return ui(name, rect, [image(sprite=sprite, sliced=True), {"type": "Button"}], kids, active)


def close_button(rect):
    return button("btnClose", rect, "btn_red", "×", 54)


def ref(path):
    return {"node": path}


def item_list(content, template):
    return {"type": "ItemList", "fields": {"content": ref(content), "template": ref(template)}}


def grid(cell, spacing, columns, pad_left=0, pad_top=0, fit=True):
    return {"type": "GridLayoutGroup", "fields": {
        "cellSize": list(cell), "spacing": list(spacing), "constraint": "fixedColumnCount",
        "constraintCount": columns, "paddingLeft": pad_left, "paddingTop": pad_top, "fitContent": fit}}


def column(spacing=0, pad_top=0, fit=True):
    return {"type": "VerticalLayoutGroup", "fields": {"spacing": spacing, "paddingTop": pad_top,
                                                      "fitContent": fit}}


def page(name, children, shade=None):
    comps = [image(shade)] if shade else []
    comps.append({"type": name})
    return {"kind": "prefab", "version": 1, "root": ui(name, None, comps, children)}


def dialog_page(name, children):
    """A dialog over the screens: a shade that takes the pointer, the parts over it."""
    return page(name, children, shade="#000000A6")


# ---- pages


def shop_page():
    item = ui("item", at(0, 0, 480, 440), [image(sprite="card", sliced=True)], active=False, children=[
        ui("icon", at(0, 10, 96, 96), [image(raycast=False)], scale=1.5),
        ui("top", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                   "anchoredPosition": [0, -8], "sizeDelta": [0, 120]}, children=[
            ui("name", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                        "anchoredPosition": [0, 0], "sizeDelta": [0, 64]}, children=[
                label("txtName", "", 38, at(0, 0, 310, 60)),
                ui("icon", at(-110, 0, 54, 54), children=[ui("icon", None, [image(raycast=False)])]),
            ]),
            label("txtCount", "", 30, top(0, -82, 300, 40), SOFT_INK),
            label("txtBuyTimes", "", 32, at(-14, -202, 96, 46, anchor=(1, 1), pivot=[1, 0.5]), SOFT_INK,
                  "middleRight"),
        ]),
        ui("txtCD", at(0, 120, 420, 44, anchor=(0.5, 0)),
           [text("", 30, "#D84315"), {"type": "CountDown", "fields": {"interval": 1}}]),
        ui("btnBuy", at(0, 20, 300, 86, anchor=(0.5, 0), pivot=[0.5, 0]),
           [image("#00000000"), {"type": "Button"}], children=[
               ui("bg1", None, [image(sprite="btn_green", sliced=True, raycast=False)]),
               ui("bg2", None, [image(sprite="btn_grey", sliced=True, raycast=False)], active=False),
               ui("horgruop", None, children=[
                   ui("icon", at(-96, 0, 56, 56), children=[ui("icon", None, [image(raycast=False)])]),
                   label("txtGold", "", 40, at(28, 0, 190, 70), "#FFFFFF"),
               ]),
           ]),
        button("btnTip", at(16, -16, 60, 60, anchor=(0, 1), pivot=[0, 1]), "btn_blue", "?", 40),
    ])
    group = ui("group", at(0, 0, 0, 600), [column()], active=False, children=[
        ui("root_1X2", at(0, 0, 0, 560), [column(spacing=18)], children=[
            ui("tab", at(0, 0, 0, 120), [image(sprite="banner_daily")], children=[
                label("txtTitle", "", 54, {"stretch": True}, "#FFFFFF"),
            ]),
            ui("goodsList", at(0, 0, 0, 440),
               [grid((480, 440), (30, 30), 2, pad_left=15), item_list("ShopPage/content/list/group/root_1X2/goodsList",
                                                                         "ShopPage/content/list/group/root_1X2/goodsList/item")],
               children=[item]),
        ]),
    ])
    return page("ShopPage", [
        ui("bg", None, [image("#FDEBD0")]),
        label("title", "Shop", 64, top(0, -250, 600, 100)),
        close_button(at(-80, -250, 110, 110, anchor=(1, 1))),
        ui("content", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, -160],
                       "sizeDelta": [-60, -360]},
           [image("#00000000"), {"type": "Mask"},
            {"type": "ScrollRect", "fields": {"content": ref("ShopPage/content/list")}}], children=[
               ui("list", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                           "sizeDelta": [0, 0]},
                  [column(spacing=36, pad_top=6), item_list("ShopPage/content/list", "ShopPage/content/list/group")],
                  children=[group]),
           ]),
    ])


def shop_probability_page():
    row = ui("row", at(0, 0, 0, 96), [image(sprite="frame_white_unknown", sliced=True, raycast=False)],
             active=False, children=[
                 label("txtName", "", 40, at(40, 0, 420, 80, anchor=(0, 0.5), pivot=[0, 0.5]), "#FFFFFF",
                       "middleLeft"),
                 label("txtValue", "", 40, at(-40, 0, 200, 80, anchor=(1, 0.5), pivot=[1, 0.5]), "#FFFFFF",
                       "middleRight"),
             ])
    return dialog_page("ShopProbabilityPage", [
        ui("content", at(0, 0, 820, 800), [image(sprite="panel", sliced=True)], children=[
            label("lblTitle", "", 52, top(0, -70, 600, 80)),
            label("lblOdds", "Chance of each quality", 34, top(0, -140, 600, 50), SOFT_INK),
            close_button(at(-60, -60, 90, 90, anchor=(1, 1))),
            ui("probability", ptop(0, -190, 720, 560),
               [column(spacing=14, fit=False),
                item_list("ShopProbabilityPage/content/probability", "ShopProbabilityPage/content/probability/row")],
               children=[row]),
        ]),
    ])


def equip_card(name, active=None):
    """An item's card as the box shows it: frame ("bg") with level and quality, and the icon."""
    return ui(name, at(0, 0, 300, 380), active=active, children=[
        ui("bg", None, [image(sprite="frame_white", sliced=True, raycast=False)], children=[
            ui("qualityBack", top(0, -42, 260, 60), [image(sprite="pill", sliced=True, raycast=False)]),
            label("txtQuality", "", 40, top(0, -42, 250, 56), "#FFFFFF"),
            ui("lvBack", at(0, 16, 160, 54, anchor=(0.5, 0), pivot=[0.5, 0]),
               [image(sprite="pill", sliced=True, raycast=False)]),
            label("txtlv", "", 36, at(0, 18, 150, 50, anchor=(0.5, 0), pivot=[0.5, 0]), "#FFFFFF"),
        ]),
        ui("icon", at(0, 0, 180, 180), [image(raycast=False)]),
    ])


def box_page(box_rows):
    skins = [str(r.get("Spine") or "") for r in box_rows if r.get("Spine")]
    sprites = [str(r.get("Icon") or "") for r in box_rows if r.get("Spine")]
    sparks = [label("s%d" % i, "✨", 64, at(x, y, 90, 90)) for i, (x, y) in
              enumerate([(-230, 120), (220, 150), (-260, -110), (250, -90), (0, 260), (-30, -250)])]
    row = ui("row", at(0, 0, 300, 380), active=False, children=[equip_card("equip")])
    return page("BoxPage", [
        ui("bg", None, [image("#1A1033F2")]),
        ui("box", None, [{"type": "EquipFlyView", "fields": {
            "card": ref("BoxPage/box/equipRoot/equip"), "from": [0, -520, 0], "to": [0, 0, 0]}}],
           animator={"states": [{"name": "idle", "length": 1.0, "loop": True},
                                {"name": "EquipFly", "length": 0.8, "loop": False}], "default": "idle"},
           children=[
               ui("spine", at(0, -220, 420, 420), [{"type": "BoxSpine", "fields": {
                   "skinNames": skins, "skinSprites": sprites, "skin": skins[0] if skins else "",
                   "body": ref("BoxPage/box/spine/body"), "glow": ref("BoxPage/box/spine/glow"),
                   "sparks": ref("BoxPage/box/spine/sparks")}}],
                  animator={"states": [{"name": "idle", "length": 1.6, "loop": True},
                                       {"name": "fire", "length": 0.6, "loop": False}], "default": "idle"},
                  children=[
                      ui("glow", at(0, 0, 560, 560), [image("#FFC10759", "glow", raycast=False)]),
                      ui("body", at(0, 0, 340, 340), [image(raycast=False)]),
                      ui("sparks", at(0, 0, 10, 10), [{"type": "CanvasGroup", "fields": {"alpha": 0}}],
                         children=sparks),
                  ]),
               ui("btnBox", at(0, -220, 560, 560), [image("#00000000"), {"type": "Button"}]),
               ui("count", at(0, -520, 220, 96), [image(sprite="pill", sliced=True, raycast=False)], children=[
                   label("txtValue", "", 56, {"stretch": True}, "#FFFFFF"),
               ]),
               label("tapHint", "Tap the box!", 44, at(0, -640, 600, 70), "#FFE082"),
               ui("equipRoot", at(0, 280, 360, 440), active=False, children=[equip_card("equip")]),
           ]),
        ui("list", at(0, 160, 1000, 820), [item_list("BoxPage/list/grid", "BoxPage/list/grid/row")], active=False,
           children=[
               label("title", "You got", 60, top(0, -60, 600, 90), "#FFE082"),
               ui("grid", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -130],
                           "sizeDelta": [0, 0]}, [grid((300, 380), (30, 40), 3, pad_left=20)], children=[row]),
           ]),
        button("btnClose", at(0, 170, 420, 130, anchor=(0.5, 0)), "btn_green", "OK", 60, active=False),
    ])


def equip_page():
    toggles = []
    for i, caption in enumerate(["Head", "Body", "Hand"]):
        toggles.append(ui("Toggle%d" % i, at(0, 0, 263, 90), [
            image(sprite="tab_off", sliced=True),
            {"type": "Toggle", "fields": {"graphic": ref("EquipPage/ToggleGroup/Toggle%d/on" % i),
                                          "group": ref("EquipPage/ToggleGroup")}}], children=[
            ui("on", None, [image(sprite="tab_on", sliced=True)]),
            label("label", caption, 40, {"stretch": True}),
            ui("Rp", at(-6, -6, 40, 40, anchor=(1, 1), pivot=[1, 1]), [image(sprite="dot_red", raycast=False)],
               active=False),
        ]))
    item = ui("item", at(0, 0, 240, 280), [
        image(sprite="bar_common", sliced=True), {"type": "Button"}, {"type": "EquipItem", "fields": {
            "frame": "", "icon": "icon", "level": "txtLv", "quality": "txtQuality", "equipped": "equipped",
            "redDot": "redDot"}}], active=False, children=[
        ui("icon", ptop(0, -16, 150, 150), [image(raycast=False)]),
        label("txtQuality", "", 30, at(0, 70, 230, 46, anchor=(0.5, 0)), "#FFFFFF"),
        label("txtLv", "", 30, at(0, 28, 230, 46, anchor=(0.5, 0)), "#FFFFFF"),
        label("equipped", "✅", 40, at(10, -10, 56, 56, anchor=(0, 1), pivot=[0, 1]), active=False),
        ui("redDot", at(-8, -8, 40, 40, anchor=(1, 1), pivot=[1, 1]), [image(sprite="dot_red", raycast=False)],
           active=False),
    ])

    def slot(name, kind, y):
        return ui(name, at(-380, y, 190, 190, anchor=(0.5, 1)), [
            image(sprite="equipment_idle", sliced=True), {"type": "Button"},
            {"type": "EquipPart", "fields": {"type": kind}}], children=[
            ui("Icon", at(0, 16, 130, 130), [image(raycast=False)]),
            label("Lv", "", 30, at(0, 6, 120, 46, anchor=(0.5, 0), pivot=[0.5, 0]), "#FFFFFF"),
        ])

    return {"kind": "prefab", "version": 1, "root": ui("EquipPage", None, [
        image("#E3F2FD"), {"type": "EquipPage", "fields": {"InitRotation": [0, 25, 0]}}], [
        label("title", "Equipment", 60, top(0, -250, 600, 90)),
        ui("UIAvatar", top(0, -650, 10, 10), children=[{"name": "Model"}]),
        ui("podium", top(40, -955, 440, 110), [image("#BBDEFB", "podium", raycast=False)]),
        ui("AvatarRender", top(40, -650, 520, 720), [
            {"type": "ModelView", "fields": {"target": ref("EquipPage/UIAvatar/Model"), "center": [0, 0.88, 0],
                                             "eulerAngles": [12, 180, 0], "orthographicSize": 1.05}},
            {"type": "RoleDrag", "fields": {"duration": 2, "backTime": 0.5}}]),
        slot("Head", 0, -420), slot("Body", 1, -640), slot("Hand", 2, -860),
        button("Boosts", at(420, -640, 190, 190, anchor=(0.5, 1)), "btn_orange", None, children=[
            label("icon", "📊", 72, top(0, -20, 150, 90)),
            label("label", "Boosts", 34, at(0, 14, 180, 48, anchor=(0.5, 0), pivot=[0.5, 0]), "#FFFFFF"),
        ]),
        ui("ToggleGroup", top(0, -1060, 980, 140), [
            {"type": "HorizontalLayoutGroup", "fields": {"spacing": 14, "controlCrossSize": False}},
            {"type": "ToggleGroup"}], toggles),
        ui("Panel", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 30],
                     "sizeDelta": [-40, 680]},
           [image(sprite="card", sliced=True), {"type": "Mask"},
            {"type": "ScrollRect", "fields": {"content": ref("EquipPage/Panel/EquipList")}}], children=[
            ui("EquipList", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
               [grid((240, 280), (16, 20), 4, pad_left=12, pad_top=16),
                item_list("EquipPage/Panel/EquipList", "EquipPage/Panel/EquipList/item")], children=[item]),
            label("empty", "No items of this kind yet.\nOpen boxes to find some!", 40, at(0, 0, 900, 160),
                  SOFT_INK),
        ]),
        close_button(at(-80, -250, 110, 110, anchor=(1, 1))),
    ])}


def equip_info_page():
    return dialog_page("EquipInfoPage", [
        ui("Bg", at(0, 0, 820, 1060), [image(sprite="bg_common", sliced=True)]),
        ui("IconBack", at(0, 270, 260, 260), [image(sprite="card", sliced=True, raycast=False)]),
        ui("Icon", at(0, 270, 200, 200), [image(raycast=False)]),
        label("Lv", "", 36, at(-270, 470, 200, 56), "#FFFFFF", "middleLeft"),
        label("Name", "", 54, at(0, 80, 720, 80), "#FFFFFF"),
        ui("QualityBack", at(0, 10, 300, 60), [image(sprite="pill", sliced=True, raycast=False)]),
        label("Quality", "", 40, at(0, 10, 280, 56)),
        label("Info", "", 44, at(0, -80, 720, 66), "#FFE082"),
        label("Tips", "", 34, at(0, -230, 720, 200), "#FFFFFF", "upperCenter"),
        close_button(at(360, 480, 90, 90)),
        ui("Bottom", at(0, -430, 720, 140), children=[
            button("WearBtn", at(0, 0, 340, 120), "btn_green", "Wear", 48),
            button("RemoveBtn", at(0, 0, 340, 120), "btn_red", "Remove", 48, active=False),
            button("UpgradeBtn", at(0, 0, 340, 120), "btn_blue", "Upgrade", 48, active=False),
        ]),
    ])


def total_boosts_page():
    return dialog_page("TotalBoostsPage", [
        ui("panel", at(0, 0, 820, 760), [image(sprite="panel", sliced=True)]),
        label("title", "Total Boosts", 56, at(0, 300, 700, 80)),
        label("Info", "", 50, at(0, 190, 720, 76), "#2E7D32"),
        label("Tips", "", 34, at(0, -90, 720, 420), INK, "upperCenter"),
        close_button(at(350, 320, 90, 90)),
    ])


def seven_day_page():
    day = ui("day", at(0, 0, 300, 360), [image(sprite="card", sliced=True, raycast=False)], active=False, children=[
        ui("title", top(0, 0, 300, 70), [image(sprite="btn_orange", sliced=True, raycast=False)], children=[
            label("txtName", "", 38, {"stretch": True}, "#FFFFFF"),
        ]),
        ui("icon", at(0, 50, 96, 96), [image(raycast=False)], scale=1.2),
        label("txtCount", "", 38, at(0, -30, 260, 56)),
        button("btnReceive", at(0, 16, 240, 80, anchor=(0.5, 0), pivot=[0.5, 0]), "btn_green", "Claim", 40),
        ui("mask", None, [image("#00000088", sprite="card", sliced=True, raycast=False)], active=False, children=[
            label("done", "✅", 100, at(0, 0, 160, 160), "#FFFFFF"),
        ]),
    ])
    return page("SevenDayPage", [
        ui("content", at(0, -60, 1000, 1420), [image(sprite="panel", sliced=True)], children=[
            ui("root", None, children=[
                label("title", "7-Day Gifts", 60, top(0, -60, 700, 90)),
                label("subtitle", "A gift for every day you play", 34, top(0, -130, 700, 50), SOFT_INK),
                close_button(at(-60, -60, 90, 90, anchor=(1, 1))),
                ui("itemList", ptop(0, -190, 960, 1180),
                   [grid((300, 360), (20, 30), 3, pad_left=20, fit=False),
                    item_list("SevenDayPage/content/root/itemList", "SevenDayPage/content/root/itemList/day")],
                   children=[day]),
            ]),
        ]),
    ], shade="#000000A6")


def treasure_page():
    row = ui("row", at(0, 0, 300, 320), [image(sprite="card", sliced=True), {"type": "Button"}], active=False,
             children=[
                 ui("icon", at(0, 30, 96, 96), [image(raycast=False)], scale=1.5),
                 label("txtLevel", "", 36, at(0, 20, 260, 54, anchor=(0.5, 0), pivot=[0.5, 0])),
                 ui("imgLock", at(0, 10, 130, 130), [image(sprite="lock", raycast=False)]),
             ])
    return page("TreasurePage", [
        ui("content", None, [image("#EDE7F6")], children=[
            label("title", "Treasures", 60, top(0, -250, 600, 90)),
            close_button(at(-80, -250, 110, 110, anchor=(1, 1))),
            ui("list", ptop(0, -340, 960, 700),
               [grid((300, 320), (20, 30), 3, pad_left=20, fit=False),
                item_list("TreasurePage/content/list", "TreasurePage/content/list/row")], children=[row]),
            label("lblUnlock", "Unlock the next treasure", 42, at(0, 470, 800, 70, anchor=(0.5, 0))),
            button("btnUnUpgrade", at(0, 300, 460, 140, anchor=(0.5, 0)), "btn_blue", None, children=[
                label("icon", "💎", 60, at(-150, 0, 90, 90)),
                label("txtValue", "", 56, at(40, 0, 280, 90), "#FFFFFF"),
            ]),
            ui("btnMax", at(0, 300, 700, 140, anchor=(0.5, 0)), [image(sprite="btn_grey", sliced=True)], active=False,
               children=[label("label", "Every treasure is found!", 44, {"stretch": True}, "#FFFFFF")]),
        ]),
    ])


def treasure_info_page():
    return dialog_page("TreasureInfoPage", [
        ui("content", at(0, 0, 860, 1240), [image(sprite="panel", sliced=True)], children=[
            ui("info", None, children=[
                close_button(at(-60, -60, 90, 90, anchor=(1, 1))),
                label("txtName", "", 56, top(0, -80, 640, 80)),
                ui("icon", top(0, -270, 240, 240), [image(sprite="card", sliced=True, raycast=False)], children=[
                    ui("icon", at(0, 0, 150, 150), [image(raycast=False)]),
                    label("txtLevel", "", 40, at(0, -160, 300, 60)),
                ]),
                label("txtDesc", "", 34, top(0, -575, 760, 130), SOFT_INK, "upperCenter"),
                ui("center", top(0, -760, 760, 240), children=[
                    label("txtValue1", "", 60, at(-240, 40, 240, 90)),
                    label("lblAdd", "→", 60, at(0, 40, 120, 90), "#43A047"),
                    label("txtValue2", "", 60, at(240, 40, 240, 90), "#2E7D32"),
                    label("txtValue3", "", 60, at(0, 40, 320, 90)),
                    label("lblTip", "", 36, at(0, -70, 700, 60), SOFT_INK),
                ]),
            ]),
            ui("down", at(0, 80, 760, 180, anchor=(0.5, 0), pivot=[0.5, 0]), children=[
                label("lbl", "Level up", 36, top(0, 0, 400, 50), SOFT_INK),
                button("btnUnUpgrade", at(0, 0, 420, 120, anchor=(0.5, 0), pivot=[0.5, 0]), "btn_green", None,
                       children=[
                           label("icon", "💎", 56, at(-130, 0, 90, 90)),
                           label("txtPrice", "", 52, at(40, 0, 240, 90), "#FFFFFF"),
                       ]),
            ]),
        ]),
    ])


def pages(box_rows):
    return {
        "UI/ShopPage.prefab": shop_page(),
        "UI/ShopProbabilityPage.prefab": shop_probability_page(),
        "UI/BoxPage.prefab": box_page(box_rows),
        "UI/EquipPage.prefab": equip_page(),
        "UI/EquipInfoPage.prefab": equip_info_page(),
        "UI/TotalBoostsPage.prefab": total_boosts_page(),
        "UI/SevenDayPage.prefab": seven_day_page(),
        "UI/TreasurePage.prefab": treasure_page(),
        "UI/TreasureInfoPage.prefab": treasure_info_page(),
    }


def sprites():
    def round_rect(name, color, size=(128, 128), radius=28, border=32):
        return {"name": name, "shape": "roundrect", "color": color, "size": list(size), "radius": radius,
                "border": [border] * 4}

    out = [
        round_rect("panel", "#FFF8E7", (256, 256), 44, 56),
        round_rect("card", "#FFFFFF", (128, 128), 28, 32),
        round_rect("pill", "#00000066", (64, 32), 14, 15),
        round_rect("btn_green", "#43A047"), round_rect("btn_grey", "#9E9E9E"), round_rect("btn_blue", "#1E88E5"),
        round_rect("btn_orange", "#FB8C00"), round_rect("btn_red", "#E53935"),
        round_rect("tab_on", "#FFB300"), round_rect("tab_off", "#FFE0B2"),
        round_rect("equipment_idle", "#B0BEC5"),
        {"name": "dot_red", "shape": "circle", "color": "#E53935", "size": [48, 48]},
        {"name": "glow", "shape": "circle", "color": "#FFFFFF", "size": [256, 256]},
        {"name": "podium", "shape": "circle", "color": "#FFFFFF", "size": [256, 64]},
        {"name": "gold_1", "emoji": "🪙", "size": [96, 96]},
        {"name": "gold_2", "emoji": "💎", "size": [96, 96]},
        {"name": "gold_3", "emoji": "🎬", "size": [96, 96]},
        {"name": "lock", "emoji": "🔒", "size": [96, 96]},
        {"name": "image_head", "emoji": "🎩", "size": [96, 96]},
        {"name": "image_colthing", "emoji": "👕", "size": [96, 96]},
        {"name": "image_weapon", "emoji": "🥄", "size": [96, 96]},
    ]
    for q, colour in QUALITY_COLOR.items():
        word = QUALITY_WORD[q]
        out.append(round_rect("bar_" + word, _shade(colour, 0.5)))
        out.append(round_rect("equipment_" + word, _shade(colour, 0.7)))
        out.append(round_rect("bg_" + word, _shade(colour, 0.45), (256, 256), 44, 56))
    return out
