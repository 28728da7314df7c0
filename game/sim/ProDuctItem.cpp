/*
 * Shows one product model and its price tag under two holder children. Awake finds the holders,
 * Init swaps in the model and tag of a new line through handles that may still be loading,
 * LateUpdate turns the tag holder with the camera, and ReleaseObj gives both handles up. Init
 * releases what was held first, so it can be called repeatedly.
 */
#include "game/sim/ProDuctItem.h"

#include "engine/render/Renderer.h"
#include "game/config/ConfigManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/OrderManager.h"

namespace {

engine::ObjectRef ChildRef(engine::Transform& t, std::string_view name) {
  engine::Transform* c = t.Find(name);
  return c ? engine::ObjectRef(&c->gameObject()) : engine::ObjectRef();
}

// Tags keep facing along the camera's forward.
void FaceCamera(engine::GameObject* go) {
  // A zero forward vector has no direction to look along, so the tag then keeps its rotation.
  const OrderManager* m = OrderManager::I();
  if (go && m && m->CamFord.SqrLength() > 0) go->transform().SetRotation(m->CamFordRotation());
}

void Release(GameAsset::ObjectHandle& h) {
  if (!h) return;
  // The load may not have finished, so the release waits for it. The callback holds its own copy
  // of the handle, which lets the member be cleared at once and makes a second call do nothing.
  const GameAsset::ObjectHandle held = h;
  held->Wait([held](engine::GameObject*) { held->Release(); });
  h = nullptr;
}

}  // namespace

void ProDuctItem::Awake() {
  productPos = ChildRef(transform(), "productPOS");
  pricePos = ChildRef(transform(), "pricePOS");
}

void ProDuctItem::LateUpdate() {
  engine::GameObject* holder = pricePos.Get();
  // An empty holder with no tag on its way has nothing to turn; Init turns it before the
  // next tag arrives, and it is turned every frame while one is held or still leaving.
  if (!priceHandle && holder && holder->transform().childCount() == 0) return;
  FaceCamera(holder);
}

void ProDuctItem::Init(const std::shared_ptr<OrderData>& line, bool unperfect, const BigDecimal& price) {
  ReleaseObj();
  reward = price;
  gameObject().SetActive(true);
  orderData = line;
  config = nullptr;
  // Without a line, or with an id the table lacks, config stays null and only the price tag is
  // loaded.
  if (line)
    for (const auto& c : ConfigManager::commodityConfigs)
      if (c && c->Id == line->OrderID) config = c.get();
  isUnperfect = unperfect;
  FaceCamera(pricePos.Get());
  // A display without the named holder children puts the model or tag directly under its own
  // object.
  engine::GameObject* productParent = productPos ? productPos.Get() : &gameObject();
  engine::GameObject* priceParent = pricePos ? pricePos.Get() : &gameObject();
  if (config) {
    // A true flag selects the Prefect_Prefab model here and the yellow price text below.
    const std::string& model = unperfect ? config->Prefect_Prefab : config->Commodity_Prefab;
    productHandle = GameAsset::LoadProductModel(model, productParent, false);
    LevelManager::KeepPrefab("Assets/GameAssets/Prefab/product/" + model + ".prefab");
  }
  priceHandle = GameAsset::LoadProductModel("pricetag", priceParent, true);
  LevelManager::KeepPrefab("Assets/GameAssets/Prefab/product/pricetag.prefab");
  // Formatted now and captured by value, because the tag may arrive after Init has returned.
  const std::string text = GetGameGoldText(price);
  priceHandle->Wait([text, unperfect](engine::GameObject* tag) {
    if (!tag) return;
    // A pooled tag can keep the pose and colours of its last use, so they are all set outright.
    tag->transform().SetLocalPosition({});
    tag->transform().SetLocalRotation(engine::Quat::Identity());
    tag->transform().SetLocalScale({1, 1, 1});
    for (engine::Renderer* r : tag->GetComponentsInChildren<engine::Renderer>(true)) {
      if (r->data.kind == engine::RendererKind::Sprite) r->data.color = {255, 255, 255, 255};
      if (r->data.kind == engine::RendererKind::Text) {
        r->data.color = unperfect ? engine::Rgba{236, 238, 111, 255} : engine::Rgba{255, 255, 255, 255};
        engine::SetWorldText(&r->gameObject(), text);
      }
    }
  });
}

void ProDuctItem::ReleaseObj() {
  Release(priceHandle);
  Release(productHandle);
}
