/*
 * Wires the quit dialog, whose close button and background both stay while its leave button quits,
 * and polls the back key each frame. BackKey::Create registers the page type before it adds the
 * watcher, so the type is known by the first press the watcher can answer.
 */
#include "game/screens/QuitPage.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ui/UIManager.h"

void QuitPage::OnOpen() {
  engine::GameObject* root = &gameObject();
  SetButtonAction(GetChild(root, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  SetButtonAction(GetChild(root, "bg"), [] { UIManager::CloseCurPage(); });
  // The quit notice saves; on a phone the activity ends with the run.
  SetButtonAction(GetChild(root, "content/btnLeave"), [] { engine::Application::Quit(); });
}

void QuitPage::Register() { engine::RegisterComponentType<QuitPage>(PageName); }

void BackKey::Update() {
  if (!engine::Input::GetBackKeyDown()) return;
  if (UIManager::Back() == UIManager::BackResult::NoPage) UIManager::OpenTipPageAsync<QuitPage>();
}

BackKey* BackKey::Create() {
  // A repeated call returns the watcher already there; a second one would answer the same press
  // again.
  if (engine::GameObject* existing = engine::GameObject::Find("BackKey"))
    if (auto* b = existing->GetComponent<BackKey>()) return b;
  QuitPage::Register();
  engine::GameObject* go = engine::GameObject::Create("BackKey");
  engine::GameObject::DontDestroyOnLoad(go);
  return go->AddComponent<BackKey>();
}
