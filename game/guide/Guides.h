#pragma once
// The tutorial's guides, one class per hint (GuideManager.h names them for callers).
// Each opens on the screen or object its table row names and takes away what it showed:
//   Guide01  first station (world)          Guide02  unlock panel's button
//   Guide03  a slot's card box (world)      Guide1   level-up button, under upMask
//   Guide2   first upgrade's buy button     Guide3   a closed staff member (world)
//   Guide4   renovation button              Guide5   renovation button
//   Guide6   renovation page's move button  Guide7   box button
//   Guide81  equipment button, equip_mask   Guide82  second item of the equipment list
//   Guide83  the item page's wear button
#include <memory>
#include <string_view>

#include "game/guide/BaseGuide.h"

class Guide01 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide02 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide03 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide1 : public BaseGuide {
 public:
  void OnOpen() override;
  // The mask's hole follows the button too.
  void Update() override;
};
class Guide2 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;

 private:
  engine::ObjectRef own;
};
class Guide3 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;

 private:
  engine::ObjectRef own;
};
class Guide4 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide5 : public Guide4 {};
class Guide6 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide7 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide81 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
  void Update() override;
};
class Guide82 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};
class Guide83 : public BaseGuide {
 public:
  void OnOpen() override;
  void Close() override;
};

// A new guide of that name; none for a name the tutorial does not have.
std::unique_ptr<BaseGuide> MakeGuide(std::string_view name);
