// Kit pieces of different libraries: equivalent articulation notes and the
// side of the kit a cymbal or tom stands on.
#include "plugin/KitPieceMatching.h"

#include "kit/InstrumentSetup.h"

#include <gtest/gtest.h>

TEST(KitPieceMatching, PieceNamesFindTheirNoteGroup)
{
    struct Row
    {
        const char* piece;
        const char* group;   // first word, null: none
    };
    const Row rows[] = {
        {"RackTom 2", "Tom"}, {"Floortom 1", "Tom"}, {"ride 20", "Ride"}, {"Crash 5", "Crash"},
        {"Cymbal 18", "Crash"}, {"China", nullptr}, {"Snare", nullptr}, {"Tambourine", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.piece);
        const EquivalentNoteGroup* group = equivalentNoteGroup(row.piece);
        if (!row.group) {
            EXPECT_EQ(group, nullptr);
            continue;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->words.front(), row.group);
    }
    // The same articulation in different layouts shares a set; numbers above
    // 127 are in none.
    const EquivalentNoteGroup* ride = equivalentNoteGroup("Ride");
    ASSERT_EQ(ride->noteSets.size(), 7u);
    EXPECT_TRUE(ride->noteSets[0].test(51) && ride->noteSets[0].test(84));
    EXPECT_TRUE(ride->noteSets[2].test(59));
    EXPECT_EQ(equivalentNoteGroup("Tom")->noteSets[0].count(), 11u);
}

TEST(KitPieceMatching, CymbalsAndTomsHaveASideOfTheKit)
{
    struct Cymbal
    {
        const char* piece;
        const char* number;
        int side;
    };
    const Cymbal cymbals[] = {
        {"Crash 5", "", 2}, {"Crash", "0", 0}, {"Crash 2", "", 1}, {"Crash 2", "4", 2},
        {"Ride 2", "", 2}, {"Splash", "3", 1}, {"China 0", "", 0},
    };
    for (const Cymbal& row : cymbals)
        EXPECT_EQ(cymbalSide(row.piece, row.number), row.side) << row.piece << " " << row.number;

    // Without toms numbered in the library the middle is 2.5.
    struct Tom
    {
        const char* piece;
        int side;
    };
    const Tom toms[] = {{"Racktom 1", 1}, {"Racktom", 1}, {"Racktom 3", 0}, {"Floortom 1", 2},
                        {"Tom 2", 1}, {"Tom 3", 2}, {"Tom", 1}};
    for (const Tom& row : toms)
        EXPECT_EQ(tomSide(row.piece, nullptr), row.side) << row.piece;

    // A library with toms 1 to 5 puts its middle at 3.
    InstrumentSetup library;
    for (const char* name : {"Tom 1", "Tom 2", "Tom 3", "Tom 4", "Tom 5", "Snare 9"})
        library.positions().append(new Position(name, std::nullopt));
    EXPECT_EQ(tomSide("Tom 2", &library), 1);
    EXPECT_EQ(tomSide("Tom 3", &library), 0);
    EXPECT_EQ(tomSide("Tom 4", &library), 2);
}
