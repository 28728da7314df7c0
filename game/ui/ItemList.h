#pragma once
// A container filled with copies of a hidden template row; each shown row is rendered by
// the caller's callback. Rows are made once and reused: a shorter content hides the rest.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/loop/Sequence.h"
#include "engine/scene/Object.h"

class ItemList : public engine::Component {
 public:
  using RenderAction = std::function<void(int, engine::GameObject*)>;
  ItemList() = default;
  // A copy (a list inside a row copied from a template) finds its content and template
  // again under itself, where the original had them under its own object.
  ItemList(const ItemList& o);
  void ReadFields(const nlohmann::json& fields) override;

  engine::ObjectRef content;
  engine::ObjectRef template_;  // "template" in the files
  std::vector<engine::ObjectRef> itemList;
  RenderAction renderAction;
  float time = 0.0f;  // seconds between rows of a staged fill; 0: all at once

  // Shows and renders rows 0 .. count-1 (one per `time` seconds when time > 0, stopping a
  // fill still running); with isForceRebuild the container's layout is redone at once.
  virtual void SetContent(int count, RenderAction render, bool isForceRebuild = false);
  void Clear();
  // Row 0; null before any row exists.
  engine::GameObject* GetFirst() const;

 private:
  static engine::Sequence StagedFill(engine::Ref<ItemList> self, int count);
  void Rebind();
  engine::SequenceHandle fill_;
  // Paths under the own object of what a copy is to find again; none for an original.
  std::optional<std::string> contentPath_, templatePath_;
};
