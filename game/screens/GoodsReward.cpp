/*
 * Grant turns one good into its effect by switching on the type, and each handled case returns
 * from inside the switch. The log after the switch is therefore reached only by a type that has no
 * case, and TypeName then supplies the text, falling back to the number.
 */
#include "game/screens/GoodsReward.h"

#include "engine/core/Log.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/BoxPage.h"
#include "game/services/SdkRecorder.h"
#include "game/sim/GameCommon.h"
#include "game/ui/UIManager.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

std::string GoodsReward::TypeName(GoodsType type) {
  switch (type) {
    case GoodsType::Money:
      return "Money";
    case GoodsType::Box:
      return "Box";
  }
  return std::to_string(static_cast<int>(type));
}

void GoodsReward::Grant(GoodsType type, int itemId, int count) {
  switch (type) {
    case GoodsType::Box: {
      // The log does not stop the grant: a count of 3 is logged and still opens one box.
      if (count > 1) engine::Log::Error("不处理宝箱数量参数:{0}", count);
      SdkRecorder::Equip_Box(itemId);
      const BoxConfig* box = ConfigManager::GetConfig<BoxConfig>(itemId);
      // An id without a row ends here, before anything is rolled or shown.
      if (!box) return;
      std::vector<int> equips = GameCommon::OpenBox(*box);
      UIManager::OpenPageAsync<BoxPage>(BoxPageArg{.spineName = box->Spine, .equips = std::move(equips)});
      return;
    }
    case GoodsType::Money:
      // For money, itemId picks the currency and count is the amount.
      if (itemId == static_cast<int>(MoneyType::Gold)) {
        EventSystem::CallEvent(GameEventCode::PlayCoinFly);
        GameData::AddGold(BigDecimal(count));
      } else if (itemId == static_cast<int>(MoneyType::Diamond)) {
        EventSystem::CallEvent(GameEventCode::PlayDiamondFly);
        GameData::AddDiamond(count);
      } else {
        engine::Log::Error("未处理的货币类型:{0}", itemId);
      }
      return;
  }
  engine::Log::Error("TODO:{0}", TypeName(type));
}
