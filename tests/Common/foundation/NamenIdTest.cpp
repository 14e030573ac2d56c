#include "foundation/NamenId.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ConfigFile.h"
#include "tests/Common/foundation/LogCapture.h"
#include "foundation/TextStream.h"

namespace {

// A record with one extra value after its name and id.
class Preset : public NamenId
{
public:
    using NamenId::NamenId;
    ~Preset() override { ++destroyed; }
    int readEntry(ReaderContext& ctx) override
    {
        if (!ctx.atLineEnd())
            level = ctx.nextInt();
        return NamenId::readEntry(ctx);
    }
    void writeExtra(TextStream& out) const override { out << ' ' << level; }

    int level = 0;
    static inline int destroyed = 0;
};

class PresetList : public NamenIdVector<Preset>
{
};

}  // namespace

TEST(NamenId, VectorReadsRecordsInReadingOrder)
{
    LogCapture logs;
    ConfigFile text("\"Rock Kit\" rock 3\n"
                    "Jazz jazz 5 surplus\n"
                    "Lonely\n"
                    "Blocky {\n"
                    "  inner x\n"
                    "}\n"
                    "\"Say \"\"Hi\"\"\" \"\" 7\n",
                    "Presets");
    PresetList list;
    EXPECT_EQ(list.readText(text), 1);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list[0]->name, "Rock Kit");
    EXPECT_EQ(list[0]->id, "rock");
    EXPECT_EQ(list[0]->level, 3);
    EXPECT_EQ(list[1]->name, "Jazz");
    EXPECT_EQ(list[2]->name, "Say \"Hi\"");
    EXPECT_EQ(list[2]->id, "");
    EXPECT_EQ(logs.errors(),
              "Error in configfile 'Presets' line 2 :Unexpected extra found : surplus\n\n"
              "Error in configfile 'Presets' line 3 : no Id supplied for Lonely\n\n"
              "Error in configfile 'Presets' line 4 : no Id supplied for Blocky\n\n");

    TextStream out;
    list.write(out);
    EXPECT_EQ(out.text(), "\"Rock Kit\" \"rock\" 3\n\"Jazz\" \"jazz\" 5\n\"Say \"\"Hi\"\"\" \"\" 7\n");

    // What it writes reads back the same.
    ConfigFile again(out.text(), "Written");
    PresetList copy;
    copy.readText(again);
    TextStream second;
    copy.write(second);
    EXPECT_EQ(second.text(), out.text());
}

TEST(NamenId, FindIndexAndDeleteAll)
{
    PresetList list;
    for (const char* name : {"A", "B", "C", "B"})
        list.add(list.newItem(name, std::string("id")));
    list.build();
    list.current = 2;
    EXPECT_EQ(list.findIndex("B"), 1);
    EXPECT_EQ(list.findIndex("C", 2), -1);   // only the first two
    EXPECT_EQ(list.findIndex("C", 3), 2);
    EXPECT_EQ(list.findIndex("b"), -1);      // exact
    list.add(list.newItem("D", std::nullopt));   // gathered, not built yet

    Preset::destroyed = 0;
    list.deleteAll();
    EXPECT_EQ(Preset::destroyed, 5);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(list.findIndex("A"), -1);
}
