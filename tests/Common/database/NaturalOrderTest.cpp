// ORDER BY ... COLLATE naturalSortOrder against a Python reading of the
// natural order: digit runs by value, letters without case, ties by a
// case-insensitive comparison of the whole texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

namespace {

// The natural order of groove_oracle.py (in the folder `data`), applied to
// our listing.
const char* const kOracle = R"PY(
import functools, sys
sys.path.insert(0, data)
from groove_oracle import natural_compare
ours = open(sys.argv[1], "rb").read().split(b"\n")[:-1]
expected = sorted(ours, key=functools.cmp_to_key(natural_compare))
bad = [i for i in range(len(ours)) if ours[i] != expected[i]]
print("same" if not bad else "first difference at %d: %r vs %r" % (bad[0], ours[bad[0]], expected[bad[0]]))
)PY";

// Names as real groove folders have them, plus long ones that differ only
// after their first 199 bytes, some with a two-byte character across that point.
std::vector<std::string> makeNames()
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    static const char* const kWords[] = {"Beat", "beat", "FILL", "Verse", "verse ", "Groove_", "Intro", "a", "Z", "é"};
    std::vector<std::string> names;
    std::set<std::string> seen;   // no two names equal without case: their order would be open
    auto add = [&](std::string name) {
        std::string key;
        for (char c : name)
            key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (seen.insert(key).second)
            names.push_back(std::move(name));
    };
    for (int i = 0; i < 400; ++i)
    {
        std::string name;
        const uint32_t parts = 1 + next(4);
        for (uint32_t p = 0; p < parts; ++p)
        {
            if (next(2) == 0)
                name += kWords[next(10)];
            else
                name += std::string(next(3), '0') + std::to_string(next(2) == 0 ? next(20) : next(100000));
        }
        add(name);
    }
    const std::string stem = "Library 2 Rock Grooves " + std::string(170, 'x');
    for (const char* tail : {"x1", "x10", "x2", "X2b", "\xc3\xa9", "\xc3\xa8", "9", "09z"})
        add(stem + tail);
    return names;
}

}  // namespace

TEST(NaturalSortOrder, OrderByCollationMatchesAnIndependentReadingOfNaturalOrder)
{
    testsupport::TempDir dir;
    SQLMidiConnection connection(dir.file("order.db"), nullptr);
    ASSERT_EQ(connection.open(0, 2, true), 0) << connection.lastError();
    SQLQuery create("CREATE TABLE names(x text)");
    ASSERT_EQ(create.execute(&connection, nullptr, nullptr), 0);
    SQLQuery insert("INSERT INTO names VALUES(?)");
    const std::vector<std::string> names = makeNames();
    for (const std::string& name : names)
    {
        insert.setBindText(name);
        ASSERT_EQ(insert.execute(&connection, nullptr, nullptr), 0);
    }

    std::vector<ResultRow> rows;
    SQLQuery sorted("SELECT x FROM names ORDER BY x COLLATE naturalSortOrder");
    ASSERT_EQ(sorted.execute(&connection, &rows, nullptr), 0);
    connection.close();
    ASSERT_EQ(rows.size(), names.size());
    std::string listing;
    for (const ResultRow& row : rows)
        listing += row.values.at(0) + "\n";
    testsupport::writeFile(dir.file("ours.txt"), listing);

    EXPECT_EQ(dbtest::python(std::string("data = r'") + MAROVIA_TEST_DATA_DIR + "'\n" + kOracle, dir.file("ours.txt")),
              "same\n");
    // The long names that share their first 199 bytes keep an order of their own.
    EXPECT_LT(listing.find("x1\n"), listing.find("x2\n"));
    EXPECT_LT(listing.find("x2\n"), listing.find("x10\n"));
}
