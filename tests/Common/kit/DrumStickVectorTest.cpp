// A stick found by its shown name.
#include <gtest/gtest.h>

#include <optional>

#include "kit/DrumStick.h"
#include "kit/DrumStickVector.h"

namespace {

TEST(DrumStickVector, AStickIsFoundByItsDisplayNameElseByItsName)
{
    DrumStickVector<DrumStick> sticks;
    // Has both names. Its display name hides the other one, so "Sticks" finds nothing, while
    // Brushes, without a display name, is found by its plain name.
    auto* first = new DrumStick("Sticks", std::nullopt);
    first->displayName = "Hot Rods";
    sticks.append(first);
    sticks.append(new DrumStick("Brushes", std::nullopt));
    EXPECT_EQ(sticks.findIndexByDisplayName("Brushes"), 1);
    EXPECT_EQ(sticks.findIndexByDisplayName("Hot Rods"), 0);
    EXPECT_EQ(sticks.findIndexByDisplayName("Sticks"), -1);
    // Case counts, and no match gives -1, as does an empty list.
    EXPECT_EQ(sticks.findIndexByDisplayName("hot rods"), -1);
    EXPECT_EQ(DrumStickVector<DrumStick>().findIndexByDisplayName("Brushes"), -1);
}

}  // namespace
