/*
 * Reads a sign-in reward's id and count, parsing `Item` anew on each call.
 */
#include "game/config/SigninConfig.h"

#include "game/config/StoreConfig.h"

int SigninConfig::GetItemId() const { return ConfigCellNumber(Item, 0, "Item"); }
int SigninConfig::GetItemCount() const { return ConfigCellNumber(Item, 1, "Item"); }
