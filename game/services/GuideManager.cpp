#include "game/services/GuideManager.h"

void GuideManager::OpenGuide(std::string_view) {}
void GuideManager::CloseCurGuide() {}
