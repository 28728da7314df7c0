/*
 * Draws a debug panel with ImGui over the game and applies its buttons to GameData. While isGM is
 * set, LateUpdate builds an ImGui frame from the engine's pointer and screen size, and a render
 * hook added in Start draws it afterwards. Both halves share one State record: `built` tells the
 * hook whether there is a fresh frame to draw. EnsureContext creates the context, drawing backend
 * and font when they are needed, and Shutdown takes them down so that a later Build can begin
 * anew.
 */
#include "game/screens/GM.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/render/Draw.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderHost.h"
#include "engine/ui/UISystem.h"
#include "game/ai/AIGuiTools.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/data/GameData.h"
#include "game/services/AdProvider.h"
#include "game/ui/UIManager.h"

bool GM::isGM = false;
// May be empty; Press checks it and then only logs that the level is saved.
std::function<void()> GM::loadCurLevel;

namespace {

constexpr int kFontFace = 2;  // the simplified-Chinese face of the collection

struct State {
  ImGuiContext* context = nullptr;
  SDL_Renderer* backend = nullptr;  // the renderer the drawing backend was set up for
  float fontPixels = 0.0f;          // the size the font atlas was built at
  ImVector<ImWchar> glyphs;
  bool built = false;  // a frame was built this frame
  int64_t framesBuilt = 0;
  bool releaseNow = false;  // the tap of the last frame ends in this one
  std::string fontBytes;    // the letters font, read once; the atlas reads it, never owns it
};

// Created at first use, so it does not depend on the order in which static objects are
// initialised.
State& S() {
  static State s;
  return s;
}

// The backend keeps its data in the ImGui context, so it is shut down first, with that context
// current. fontBytes is freed last because the atlas reads from it. Without a context only the
// fields are reset.
void Shutdown() {
  State& s = S();
  if (s.context) {
    ImGui::SetCurrentContext(s.context);
    if (s.backend) ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext(s.context);
  }
  s.context = nullptr;
  s.backend = nullptr;
  s.fontPixels = 0.0f;
  s.glyphs.clear();
  s.built = false;
  s.framesBuilt = 0;
  s.releaseNow = false;
  s.fontBytes = {};
}

const engine::RunStateReset kForget{"GM", [] {
                                      Shutdown();
                                      GM::isGM = false;
                                      GM::loadCurLevel = nullptr;
                                    }};

// Pixels per canvas unit, as the screens are scaled.
float Scale() {
  if (engine::GameObject* root = UIManager::TipRoot.Get()) return engine::ui::UISystem::ScaleOf(*root);
  const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
  // Without a tip root, takes the geometric mean of the width and height ratios: 1080 x 1920 gives
  // 1, and 2160 x 1920 gives the root of 2, about 1.41.
  return std::sqrt(screen.x / 1080.0f * screen.y / 1920.0f);
}

// The font at `pixels`: the CJK font with the glyphs the panel writes where drawing
// happens, ImGui's own font in headless runs, where nothing is drawn.
void LoadFont(float pixels, bool drawn) {
  State& s = S();
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // Recorded whichever font ends up in use, so a failed load is not tried again on every frame.
  s.fontPixels = pixels;
  if (drawn && s.fontBytes.empty()) {
    // Read through the engine's file reader, as a phone reads its packed assets.
    const auto file = engine::FindFont(engine::FontRole::Letters);
    if (auto bytes = file ? engine::ReadTextFile(*file) : std::nullopt) s.fontBytes = std::move(*bytes);
  }
  if (drawn && !s.fontBytes.empty()) {
    // Built once and kept in State, since the atlas holds only a pointer to the ranges until it is
    // built. Chinese text added to the panel must be added here too, or its glyphs may be missing.
    if (s.glyphs.empty()) {
      ImFontGlyphRangesBuilder b;
      b.AddRanges(io.Fonts->GetGlyphRangesDefault());
      for (const char* label : GM::kLabels) b.AddText(label);
      b.AddText("当前状态:");
      b.BuildRanges(&s.glyphs);
    }
    ImFontConfig cfg;
    cfg.FontNo = kFontFace;
    cfg.OversampleH = 1;
    // Otherwise the atlas would free memory that belongs to the string.
    cfg.FontDataOwnedByAtlas = false;
    if (io.Fonts->AddFontFromMemoryTTF(s.fontBytes.data(), int(s.fontBytes.size()), pixels, &cfg,
                                       s.glyphs.Data))
      return;
    engine::Log::Warning("debug panel: cannot use the letters font; labels fall back to the built-in font");
  }
  ImFontConfig cfg;
  cfg.SizePixels = std::max(8.0f, pixels);
  io.Fonts->AddFontDefault(&cfg);
}

void EnsureContext(SDL_Renderer* renderer, float pixels) {
  State& s = S();
  if (!s.context) {
    IMGUI_CHECKVERSION();
    s.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the panel is saved
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 6.0f;
  }
  ImGui::SetCurrentContext(s.context);
  // A texture belongs to the renderer that made it, so a new renderer needs a new backend. Setting
  // fontPixels to zero forces the font to be loaded again just below.
  if (renderer && s.backend != renderer) {
    if (s.backend) ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDLRenderer_Init(renderer);
    s.backend = renderer;
    s.fontPixels = 0.0f;
  }
  // Small changes of scale keep the font: from 30 pixels, 30.3 stays and 31 rebuilds. The old
  // texture is destroyed first, so that the backend makes one from the new atlas.
  if (std::abs(s.fontPixels - pixels) > 0.5f) {
    if (s.backend) ImGui_ImplSDLRenderer_DestroyFontsTexture();
    LoadFont(pixels, s.backend != nullptr);
  }
  if (s.backend) {
    ImGui_ImplSDLRenderer_NewFrame();  // makes the font texture when it is missing
  } else if (!ImGui::GetIO().Fonts->IsBuilt()) {
    // ImGui needs a built atlas before NewFrame, and without a backend nothing else builds it.
    // Asking for the pixels does so; the results are not used.
    unsigned char* pixelsOut = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixelsOut, &w, &h);
  }
}

// The agents' texts without the overlay's size markup.
std::string Plain(std::string text) {
  // Removes each tag wherever it occurs, so "<size=30>Run</size>" becomes "Run"; tags with another
  // size stay in the text.
  for (const std::string_view tag : {std::string_view("<size=30>"), std::string_view("</size>")})
    for (size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, tag.size());
  return text;
}

}  // namespace

GM* GM::Create() {
  engine::GameObject* go = engine::GameObject::Create("GM");
  engine::GameObject::DontDestroyOnLoad(go);
  return go->AddComponent<GM>();
}

void GM::Start() {
  engine::RenderHost* host = engine::RenderHost::Current();
  // Without a host there is no hook: frames are still built while isGM is set, but none is drawn.
  if (!host) return;
  hook_ = host->AddRenderHook(5000, [](const engine::RenderContext& ctx) {
    State& s = S();
    // The draw data refers to a font texture of s.backend, so it is drawn only with that same
    // renderer.
    if (!GM::isGM || !s.built || !s.context || s.backend != ctx.renderer) return;
    // ImGui draws with the renderer itself: the frame counts as changed everywhere.
    engine::draw::Direct(ctx.renderer, [context = s.context] {
      ImGui::SetCurrentContext(context);
      ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    });
  });
}

// The hook is removed before Shutdown destroys the context that it draws from.
void GM::OnDestroy() {
  if (hook_)
    if (engine::RenderHost* host = engine::RenderHost::Current()) host->RemoveRenderHook(hook_);
  hook_ = 0;
  Shutdown();
}

void GM::LateUpdate() {
  // Cleared even when the panel is off, so the hook cannot draw a frame left from earlier.
  S().built = false;
  if (isGM) Build();
}

void GM::Build() {
  State& s = S();
  engine::RenderHost* host = engine::RenderHost::Current();
  SDL_Renderer* renderer = host ? host->renderContext().renderer : nullptr;
  const float k = Scale();
  EnsureContext(renderer, kTextSize * k);
  ImGuiIO& io = ImGui::GetIO();
  const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
  io.DisplaySize = ImVec2(screen.x, screen.y);
  // ImGui requires a time step above zero. Unscaled time keeps the panel responsive while game
  // time is slowed or stopped.
  io.DeltaTime = std::max(1e-4f, engine::Time::unscaledDeltaTime());
  const engine::Vec2 pointer = engine::ui::UISystem::pointerPosition();
  io.MousePos = ImVec2(pointer.x, pointer.y);
  // A quick tap presses and releases within one frame; ImGui sees it pressed in this
  // frame and released in the next.
  const bool tapped = engine::Input::GetMouseButtonDown(0) && engine::Input::GetMouseButtonUp(0);
  // A tap within frame 1 gives down there and sets releaseNow; frame 2 then reports up, and the
  // button fires on that release. releaseNow is read before it is replaced, so it lasts for one
  // frame.
  io.MouseDown[0] = (engine::ui::UISystem::pointerHeld() || tapped) && !s.releaseNow;
  s.releaseNow = tapped;

  ImGui::NewFrame();
  // The button column.
  ImGui::SetNextWindowPos(ImVec2(0.0f, kTop * k));
  ImGui::SetNextWindowSize(ImVec2(kWidth * k, kHeight * k * kButtons));
  // With no padding, spacing or border the buttons fill the window exactly, which keeps them on
  // the areas given by ButtonRect.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("GM", nullptr, fixed)) {
    for (int i = 0; i < kButtons; ++i) {
      ImGui::SetCursorPos(ImVec2(0.0f, kHeight * k * float(i)));
      if (ImGui::Button(kLabels[i], ImVec2(kWidth * k, kHeight * k))) Press(i);
    }
  }
  // ImGui wants End after every Begin, even one that returned false, so it stands outside the
  // condition.
  ImGui::End();
  // The count has to equal the three pushes above.
  ImGui::PopStyleVar(3);

  // How the local adverts end, and the agents' texts, under the settings page.
  ImGui::SetNextWindowPos(ImVec2(160.0f * k, 1430.0f * k));
  ImGui::SetNextWindowSize(ImVec2(900.0f * k, 470.0f * k));
  if (ImGui::Begin("Debug", nullptr,
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoTitleBar)) {
    ImGui::TextUnformatted("Ads:");
    for (AdOutcome o : {AdOutcome::fill, AdOutcome::nofill, AdOutcome::fail, AdOutcome::skip}) {
      ImGui::SameLine();
      const std::string name(AdOutcomeName(o));
      if (ImGui::RadioButton(name.c_str(), LocalAdProvider::outcome == o)) LocalAdProvider::outcome = o;
    }
    const std::vector<Vantor::AIGuiTools::Label> labels = Vantor::AIGuiTools::Labels();
    ImGui::Text("Agents: %d", int(labels.size()));
    ImGui::BeginChild("agents", ImVec2(0, 0), true);
    for (size_t i = 0; i < labels.size(); ++i) {
      ImGui::PushID(int(i));
      ImGui::TextUnformatted(Plain(labels[i].text).c_str());
      ImGui::Separator();
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  ImGui::End();
  // Finishes the draw data that the hook reads, so `built` is set only after it.
  ImGui::Render();
  s.built = true;
  ++s.framesBuilt;
}

void GM::Press(int index) {
  switch (index) {
    case 0:
      GameData::AddGold(BigDecimal("10000000000000000"));
      break;
    case 1:
      GameData::SetCurGold(BigDecimal("0"));
      break;
    case 2:
      GameData::AddDiamond(10000);
      break;
    case 3:
      GameData::SetDiamond(0);
      break;
    // Both level buttons change the saved level first and then share the reload, so the loader
    // sees the new number.
    case 4:
    case 5:
      if (index == 4)
        GameData::DelLevel();
      else
        GameData::AddLevel();
      if (loadCurLevel)
        loadCurLevel();
      else
        engine::Log::Warning("debug panel: level {} is saved; it loads at the next start", GameData::level());
      break;
    case 6:
      for (const auto& cfg : ConfigManager::allEquipmentConfig())
        if (cfg) GameData::AddEquipment(cfg->Id);
      break;
    case 7:
      GameData::ClearEquipment();
      break;
    default:
      break;
  }
}

// Computes the scale afresh and can be called outside a frame. It repeats the placement used in
// Build, so the two must change together; index 2 starts at (kTop + 2 * kHeight) * k. The index is
// not checked against kButtons.
engine::Rect GM::ButtonRect(int index) {
  const float k = Scale();
  return {0.0f, (kTop + kHeight * float(index)) * k, kWidth * k, kHeight * k};
}

// Counts from the last Shutdown, which sets it back to zero.
int64_t GM::FramesBuilt() { return S().framesBuilt; }
