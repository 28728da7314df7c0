/*
 * Checks dictionaries that pass through key and value arrays for serialization, a two-level
 * dictionary, and containers that own items exclusively. The dictionaries fill their arrays before
 * saving and rebuild their entries from them after loading. The containers share a record of which
 * one holds an item, so adding it to one takes it out of another, and a journal of enter and exit
 * calls shows the order.
 */
#include "game/framework/Containers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

using namespace Ostrel;

TEST(SerializableDictionary, RoundTripsThroughItsArrays) {
  SerializableDictionary<std::string, int> d;
  d["a"] = 1;
  d["b"] = 2;
  d.OnBeforeSerialize();
  ASSERT_TRUE(d.m_keys && d.m_values);
  ASSERT_EQ(d.m_keys->size(), 2u);
  // Compared index by index through the dictionary, so the test relies only on keys and values
  // lining up, not on the order of the entries.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(d.at((*d.m_keys)[i]), (*d.m_values)[i]);

  SerializableDictionary<std::string, int> restored;
  restored["stale"] = 9;
  restored.m_keys = std::vector<std::string>{"x", "y", "x"};
  restored.m_values = std::vector<int>{1, 2, 3};
  // Rebuilding clears the old entries first, which is why "stale" is gone and the size is 2, then
  // empties both arrays.
  restored.OnAfterDeserialize();
  EXPECT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored.at("x"), 3);  // a repeated key keeps the later value
  EXPECT_EQ(restored.at("y"), 2);
  EXPECT_FALSE(restored.m_keys || restored.m_values);
}

TEST(SerializableDictionary, MismatchedOrMissingArraysLeaveTheEntries) {
  SerializableDictionary<int, int> d;
  d[1] = 10;
  // Two keys against one value cannot be paired, so the whole load is skipped: 1 keeps its 10 and
  // does not become 5.
  d.m_keys = std::vector<int>{1, 2};
  d.m_values = std::vector<int>{5};
  d.OnAfterDeserialize();
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(d.at(1), 10);

  d.m_values.reset();
  d.OnAfterDeserialize();
  EXPECT_EQ(d.at(1), 10);
}

TEST(SerializableDictionary, StorageVariantKeepsValuesInDataAndCopyFromReplaces) {
  SerializableDictionaryWithStorage<int, std::vector<int>> d;
  d[7] = {1, 2};
  d.OnBeforeSerialize();
  ASSERT_EQ(d.m_values->size(), 1u);
  // Each value is wrapped in an element with a data field, so the array holds wrappers and not
  // bare vectors.
  EXPECT_EQ((*d.m_values)[0].data, (std::vector<int>{1, 2}));
  d.OnAfterDeserialize();
  EXPECT_EQ(d.at(7), (std::vector<int>{1, 2}));

  std::unordered_map<int, std::vector<int>> other{{3, {4}}};
  // Replaces instead of merging: key 7 is gone and only key 3 remains.
  d.CopyFrom(other);
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(d.at(3), (std::vector<int>{4}));
}

TEST(MultiKeyDictionary, IndexerCreatesTheInnerMapAndContainsKeyLooksInBoth) {
  MultiKeyDictionary<int, std::string, float> d;
  EXPECT_FALSE(d.ContainsKey(1, "a"));
  EXPECT_FALSE(d.contains(1));  // asking does not create
  d[1]["a"] = 0.5f;
  EXPECT_TRUE(d.ContainsKey(1, "a"));
  EXPECT_FALSE(d.ContainsKey(1, "b"));
  EXPECT_FALSE(d.ContainsKey(2, "a"));
  // The indexer inserts an empty inner map for a key it lacks, so even this read changes the
  // dictionary.
  EXPECT_TRUE(d[3].empty());
  EXPECT_TRUE(d.contains(3));
}

namespace {
struct Seat {
  std::string name;
};

class Guest : public IContainerItem<Seat> {
 public:
  explicit Guest(std::vector<std::string>* journal) : journal_(journal) {}
  void OnEnter(const Seat& s) override { journal_->push_back("enter " + s.name); }
  void OnExit(const Seat& s) override { journal_->push_back("exit " + s.name); }
  std::string ToString() const { return "guest"; }

 private:
  // Not owned. Each test declares its journal before the guests so that it outlives them.
  std::vector<std::string>* journal_;
};
using Journal = std::vector<std::string>;
}  // namespace

TEST(Container, AnItemSitsInOneContainerOfItsTypeAtATime) {
  Journal j;
  auto g = std::make_shared<Guest>(&j);
  auto other = std::make_shared<Guest>(&j);
  Container<Guest, Seat> a(Seat{"A"});
  Container<Guest, Seat> b(Seat{"B"});
  a.AddItem(g);
  a.AddItem(other);
  // The move calls exit on the old container before enter on the new one, and leaves the other
  // guest in its place.
  b.AddItem(g);
  EXPECT_EQ(j, (Journal{"enter A", "enter A", "exit A", "enter B"}));
  EXPECT_EQ(a.Items(), (std::vector<std::shared_ptr<Guest>>{other}));
  EXPECT_EQ(b.Items(), (std::vector<std::shared_ptr<Guest>>{g}));
  EXPECT_EQ((Container<Guest, Seat>::HolderOf(g.get())), &b);

  // Adding again to the same container moves it to the end, with exit and enter.
  b.AddItem(other);
  j.clear();
  b.AddItem(g);
  EXPECT_EQ(j, (Journal{"exit B", "enter B"}));
  EXPECT_EQ(b.Items(), (std::vector<std::shared_ptr<Guest>>{other, g}));
}

TEST(Container, RemovingAnItemItDoesNotHoldLogsAndChangesNothing) {
  Journal j;
  auto g = std::make_shared<Guest>(&j);
  Container<Guest, Seat> a(Seat{"A"});
  Container<Guest, Seat> b(Seat{"B"});
  a.AddItem(g);
  j.clear();
  engine::LogCapture cap;
  // The item sits in the other container, so this must neither call exit nor disturb the record of
  // its holder.
  b.Remove(g);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "该item不存在当前容器:guest  "));
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(a.Items().size(), 1u);
  EXPECT_EQ((Container<Guest, Seat>::HolderOf(g.get())), &a);

  a.Remove(g);
  EXPECT_EQ(j, (Journal{"exit A"}));
  EXPECT_TRUE(a.Items().empty());
  EXPECT_EQ((Container<Guest, Seat>::HolderOf(g.get())), nullptr);
}

TEST(Container, NamedContainersMoveItemsSilentlyAndForgetThemWhenDestroyed) {
  // Has no enter or exit methods, so a container with only a name has to move items without
  // calling any.
  struct Tag {};
  auto t = std::make_shared<Tag>();
  Container<Tag> a("left");
  {
    Container<Tag> b("right");
    a.AddItem(t);
    b.AddItem(t);
    EXPECT_TRUE(a.Items().empty());
    EXPECT_EQ(Container<Tag>::HolderOf(t.get()), &b);
  }
  // The dead container no longer claims the item, so it can be added anywhere.
  EXPECT_EQ(Container<Tag>::HolderOf(t.get()), nullptr);
  a.AddItem(t);
  EXPECT_EQ(a.Items().size(), 1u);

  engine::LogCapture cap;
  Container<Tag> c("spare");
  c.Remove(t);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, " spare "));
  EXPECT_EQ(a.Items().size(), 1u);
}
