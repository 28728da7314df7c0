#include "game/services/AudioManager.h"

void AudioManager::PlayOneShot(std::string_view) {}
void AudioManager::SetLoopMusic(std::string_view) {}
void AudioManager::OpenLoopMusic(std::string_view) {}
void AudioManager::CloseLoopMusic() {}
void AudioManager::UpdateState() {}
