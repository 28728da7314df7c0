/*
 * Shows four switches with their current values and applies each change as it is made. OnOpen
 * walks a table that pairs each toggle's path with its value and a static handler, so the handlers
 * need no page. Sound and music follow the same steps: store the choice, update the audio, then
 * start the track if none is set. The GM flag is up from OnOpen until the page is closed or
 * destroyed.
 */
#include "game/screens/SetPage.h"

#include "engine/app/Application.h"
#include "engine/core/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameData.h"
#include "game/screens/GM.h"
#include "game/services/AudioManager.h"
#include "game/services/Vibrator.h"
#include "game/ui/UIManager.h"

void SetPage::Register() {
  engine::RegisterComponentType<SetPage>(PageName);
  UIManager::RegisterTipPage<SetPage>();
}

void SetPage::OnOpen() {
  engine::GameObject* root = &gameObject();
  SetButtonAction(GetChild(root, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  struct Switch {
    const char* path;
    bool on;
    void (*action)(bool);
  };
  const Switch switches[] = {
      {"content/options/vibrations/toggle", GameData::isVibrations(), &SetPage::OnVibration},
      {"content/options/soundEffects/toggle", GameData::isSound(), &SetPage::OnSound},
      {"content/options/music/toggle", GameData::isMusic(), &SetPage::OnMusic},
      {"content/options/batterySaver/toggle", engine::Application::batterySaver(), &SetPage::OnBatterySaver},
  };
  for (const Switch& s : switches) {
    engine::GameObject* node = GetChild(root, s.path);
    auto* toggle = node ? node->GetComponent<engine::ui::Toggle>() : nullptr;
    // A missing toggle skips its own row only.
    if (!toggle) continue;
    // The saved value first, quietly; then the wiring.
    toggle->SetIsOnWithoutNotify(s.on);
    SetToggleAction(toggle, s.action);
  }
  GM::isGM = true;
}

void SetPage::OnClose() { GM::isGM = false; }

// Covers a page destroyed without being closed; after a normal close it changes nothing.
void SetPage::OnDestroy() { GM::isGM = false; }

void SetPage::OnVibration(bool on) {
  GameData::SetVibrations(on);
  Vibrator::SetVibration(on);
  // A sample buzz, asked for only after the setting has been switched on.
  if (on) Vibrator::Vibrate(30);
}

namespace {

// The music is started once, at the end of start-up, and only while sound is on: when
// the player turns sound and music on later, the track starts now rather than at the
// next launch.
void StartMusicIfSilent() {
  // A clip that is already set is left alone, so flipping a switch does not start the track over.
  if (GameData::isSound() && GameData::isMusic() && AudioManager::MusicClip().empty())
    AudioManager::SetLoopMusic(AudioName::BGM);
}

}  // namespace

void SetPage::OnSound(bool on) {
  GameData::SetSoundState(on);
  AudioManager::UpdateState();
  StartMusicIfSilent();
}

void SetPage::OnMusic(bool on) {
  GameData::SetMusicState(on);
  AudioManager::UpdateState();
  StartMusicIfSilent();
}

void SetPage::ApplyBatterySaver(bool forced) {
  // A stored value other than 1 counts as off.
  engine::Application::SetBatterySaver(forced || engine::Prefs::GetInt(BatterySaverKey, 0) == 1);
}

void SetPage::OnBatterySaver(bool on) {
  engine::Application::SetBatterySaver(on);
  // Written out at once, not left for some later save.
  engine::Prefs::SetInt(BatterySaverKey, on ? 1 : 0);
  engine::Prefs::Save();
}
