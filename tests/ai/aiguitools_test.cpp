/*
 * Checks that registered text providers come back as size-tagged labels in registration order, and
 * that the rest move up when one is removed.
 */
#include "game/ai/AIGuiTools.h"

#include <gtest/gtest.h>

using Vantor::AIGuiTools;

TEST(AIGuiTools, ProvidersStackDownTheScreenUntilRemoved) {
  auto removeA = AIGuiTools::Regist([] { return std::string("a"); });
  auto removeB = AIGuiTools::Regist([] { return std::string("b"); });
  auto labels = AIGuiTools::Labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "<size=30>a</size>");
  EXPECT_EQ(labels[1].text, "<size=30>b</size>");
  EXPECT_EQ(labels[0].y, 0.0f);
  EXPECT_EQ(labels[1].y, 500.0f);
  EXPECT_EQ(labels[1].width, 1000.0f);

  removeA();
  removeA();  // a second call removes nothing else
  labels = AIGuiTools::Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "<size=30>b</size>");
  EXPECT_EQ(labels[0].y, 0.0f);
  // The providers are held statically, so the test leaves none behind for tests that run after it.
  removeB();
  EXPECT_EQ(AIGuiTools::Count(), 0u);
}
