// The full-text document of a groove: "all", then "l", "p", "s", "r", "g"
// with its library, power hand, time signature, resolution and genre ids,
// then "t" with each tag id and "k" with each kit-piece id, blank-separated
// ("all l3 p12 s6 r5 g1 t4 t17 k12 k30"). A missing id or an empty run leaves
// its tokens out, so every groove has a document that holds at least "all".
#pragma once

#include <string>
#include <string_view>

namespace groovedb {

// Calls take with each word of a blank-separated text (runs of blanks count
// as one separator).
template <class F>
void forEachWord(std::string_view text, F&& take)
{
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > at)
            take(text.substr(at, end - at));
        at = end + 1;
    }
}

// "insert into ent_fts (rowid, content) select ..." writing the documents of
// the grooves of MIDIENTITY (alias me) that meet the condition (a WHERE
// clause of program text, possibly with parameters; empty: every groove).
std::string documentInsertSql(std::string_view grooveCondition);

}  // namespace groovedb
