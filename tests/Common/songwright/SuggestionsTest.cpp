// The suggestion lists and the candidate search, run on the test's thread
// over fixture rows with scripted rhythm-search results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Common/songwright/SongwrightTestKit.h"

namespace {

using swtest::FakeDatabase;
using swtest::FakeServices;
using swtest::match;

// Runs the model over a scripted groove store. A test adds rows, scripts the answers of the
// similar and rhythm searches, places the source with sourceAt and then calls load or
// findCandidates. The model and the database hold on to svc, so svc is declared first and
// destroyed last.
struct SuggestionsFixture : ::testing::Test
{
    FakeServices svc;
    SongwrightModel model {svc};
    FakeDatabase db {svc.grooves};
    std::unique_ptr<MidiDrumContainer> source;
    SongwrightModel::LoadContext context;

    SuggestionsFixture()
    {
        context.vendor = svc.gm.get();
        context.withPanel = true;
        // This row exists in every test of the fixture, so an Ending list has one entry even when
        // no similar ending is scripted.
        svc.grooves.fallback = svc.grooves.add("end", "CORE/90@Endings/", "Variation_01.mid", 40);
    }
    // The source block of the groove at folder + file.
    MidiDrumContainer& sourceAt(const std::string& folder, const std::string& file)
    {
        std::unique_ptr<MidiLoop> groove = swtest::sourceGroove();
        source.reset(songtest::blockOf(svc.kit, svc.gm.get(), groove.release()));
        source->setBrowserPathParts(StringList(folder + file, '/'));
        source->setTypeFromName(std::string());
        return *source;
    }
    // Needs a sourceAt call before it, because the source pointer is dereferenced here.
    void load() { model.loadSuggestions(&db, source.get(), source->getPlayingLoop(), context); }
    std::vector<std::string> ids(const std::vector<MidiEntityInfo>& rows)
    {
        std::vector<std::string> out;
        for (const MidiEntityInfo& r : rows)
            out.push_back(r.entityId);
        return out;
    }
    // The file names of a list (the last browser path part; "Source File" rows too).
    std::vector<std::string> filesOf(int kind)
    {
        std::vector<std::string> out;
        for (const StringList& parts : model.getPathParts(kind))
            out.push_back(parts.size() > 0 ? parts[parts.size() - 1] : std::string());
        return out;
    }
};

TEST_F(SuggestionsFixture, SourceInAMainListMovesToItsFrontAndTheOthersNumberFromTwo)
{
    auto& g = svc.grooves;
    g.add("v1", "G/VERSE/", "a.mid", 10);
    g.add("v2", "G/VERSE/", "b.mid", 20);
    g.add("v3", "G/VERSE/", "c.mid", 30);
    // The key is a groove id and a search mode: 0 asks for main part grooves, 1 for fills and 2
    // for endings.
    g.similar[{"v3", 0}] = {"v1", "v2", "v3"};
    // A match of the source's own id at score 0 makes the source itself the reference groove,
    // which is why the similar rows are scripted under v3.
    g.rhythmAnswers = {{match(0.0f, "v3")}};
    sourceAt("G/VERSE/", "c.mid").type = 4;   // the list decides, not the old Type

    load();

    ASSERT_TRUE(model.resultsReady());
    // Numbers follow the position in the list, and the source takes up position 1 without showing
    // a number.
    EXPECT_EQ(model.getLabels(SongwrightModel::kVerse),
              (std::vector<std::string>{"Source File", "Verse 2", "Verse 3"}));
    // The source row has an empty full path, while its browser path parts still name the file. The
    // order shows a swap: a, b, c becomes c, b, a, where shifting the source to the front would
    // have given c, a, b.
    EXPECT_EQ(model.getFullPaths(SongwrightModel::kVerse),
              (std::vector<std::string>{"", "/lib/G/VERSE/b.mid", "/lib/G/VERSE/a.mid"}));
    EXPECT_EQ(filesOf(SongwrightModel::kVerse), (std::vector<std::string>{"c.mid", "b.mid", "a.mid"}));
    // No similar ending: the fallback ending alone, numbered.
    EXPECT_EQ(model.getLabels(SongwrightModel::kEnding), std::vector<std::string>{"Ending 1"});
    EXPECT_EQ(model.getFullPaths(SongwrightModel::kEnding),
              std::vector<std::string>{"/lib/CORE/90@Endings/Variation_01.mid"});
    // All three rows went to Verse by their folder name, so nothing is left over to fill the Intro
    // list.
    EXPECT_TRUE(model.getLabels(SongwrightModel::kIntro).empty());
    EXPECT_FLOAT_EQ(model.getProgress(), 1.0f);
    // The source block (here the loader's own) takes the Verse Type.
    EXPECT_EQ(source->type, 1);
}

TEST_F(SuggestionsFixture, ShortListsFillUpChorusFromTheTopEverySecondOthersFromTheBottom)
{
    auto& g = svc.grooves;
    std::vector<std::string> all;
    // A negative intensity means that row i gets intensity i, which gives the leftover rows a
    // known ranking; the other rows share one value.
    auto rows = [&](const std::string& prefix, const std::string& folder, int count, int intensity) {
        for (int i = 1; i <= count; ++i) {
            const std::string id = prefix + std::to_string(i);
            g.add(id, folder, id + ".mid", intensity < 0 ? i : intensity);
            all.push_back(id);
        }
    };
    rows("i", "G/INTRO/", 4, 50);
    rows("v", "G/VERSE/", 6, 50);
    rows("p", "G/PRE_CHORUS/", 6, 50);
    // This folder name matches no part, so these nine rows are what the fill-up has to share out
    // between Intro, Chorus and Bridge.
    rows("g", "G/GROOVES/", 9, -1);   // intensities 1 to 9
    g.add("src", "S/", "src.mid", 50);
    g.similar[{"src", 0}] = all;
    g.rhythmAnswers = {{match(0.0f, "src")}};
    sourceAt("S/", "src.mid");

    load();

    // Intro: its four keyword rows, then the least intense of the rest.
    EXPECT_EQ(filesOf(SongwrightModel::kIntro),
              (std::vector<std::string>{"i1.mid", "i2.mid", "i3.mid", "i4.mid", "g1.mid", "g2.mid"}));
    // Chorus: the most intense left, then every second one going down.
    EXPECT_EQ(filesOf(SongwrightModel::kChorus),
              (std::vector<std::string>{"g9.mid", "g7.mid", "g5.mid", "g3.mid"}));
    EXPECT_EQ(model.getLabels(SongwrightModel::kChorus),
              (std::vector<std::string>{"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4"}));
    EXPECT_EQ(filesOf(SongwrightModel::kBridge), (std::vector<std::string>{"g4.mid", "g6.mid", "g8.mid"}));
    // The source is in no list: it heads the list of its Type (Verse, 1).
    ASSERT_EQ(model.getLabels(SongwrightModel::kVerse).size(), 7u);
    EXPECT_EQ(model.getLabels(SongwrightModel::kVerse)[0], "Source File");
    EXPECT_EQ(model.getLabels(SongwrightModel::kVerse)[1], "Verse 2");
    EXPECT_EQ(model.getFullPaths(SongwrightModel::kVerse)[0], "");
}

TEST_F(SuggestionsFixture, PreChorusFolderNeverReachesChorusByKeywordAndUnreadableFilesLeaveGaps)
{
    auto& g = svc.grooves;
    std::vector<std::string> all;
    // The folder name PRE_CHORUS also contains CHORUS, and these rows come first in the similar
    // list, so a plain search for the shorter word would fill Chorus with them. There are seven,
    // one more than a list takes by keyword.
    for (int i = 1; i <= 7; ++i) {
        g.add("p" + std::to_string(i), "G/PRE_CHORUS/", "p" + std::to_string(i) + ".mid", i);
        all.push_back("p" + std::to_string(i));
    }
    for (int i = 1; i <= 6; ++i) {
        g.add("c" + std::to_string(i), "G/CHORUS/", "c" + std::to_string(i) + ".mid", 20 + i);
        all.push_back("c" + std::to_string(i));
    }
    g.add("f1", "G/FILLS/", "f1.mid", 5);
    g.add("f2", "G/FILLS/", "f2.mid", 6);
    g.add("f3", "G/FILLS/", "f3.mid", 7);
    g.add("src", "S/", "src.mid", 50);
    g.similar[{"src", 0}] = all;
    g.similar[{"src", 1}] = {"f1", "f2", "f3"};
    g.rhythmAnswers = {{match(0.0f, "src")}};
    // Files are marked by their full path, which is /lib/ followed by the row's folder and file
    // name.
    svc.unreadable.insert("/lib/G/FILLS/f2.mid");
    sourceAt("S/", "src.mid");

    load();

    EXPECT_EQ(filesOf(SongwrightModel::kChorus),
              (std::vector<std::string>{"c1.mid", "c2.mid", "c3.mid", "c4.mid", "c5.mid", "c6.mid"}));
    EXPECT_EQ(filesOf(SongwrightModel::kPreChorus),
              (std::vector<std::string>{"p1.mid", "p2.mid", "p3.mid", "p4.mid", "p5.mid", "p6.mid"}));
    // The seventh pre-chorus groove is left for the fill-up, which gives it to Intro.
    EXPECT_EQ(filesOf(SongwrightModel::kIntro), std::vector<std::string>{"p7.mid"});
    // The unreadable fill is left out and its number with it.
    EXPECT_EQ(model.getLabels(SongwrightModel::kFill), (std::vector<std::string>{"Fill 1", "Fill 3"}));
}

TEST_F(SuggestionsFixture, FallbackEndingIsNotAddedTwice)
{
    auto& g = svc.grooves;
    g.add("e2", "CORE/90@Endings/", "Variation_02.mid", 41);
    g.add("src", "S/", "src.mid", 50);
    // The fallback ending from the constructor is also the first similar hit here; it has to
    // appear once and keep its place at the front.
    g.similar[{"src", 2}] = {"end", "e2"};
    g.rhythmAnswers = {{match(0.0f, "src")}};
    sourceAt("S/", "src.mid");

    load();

    EXPECT_EQ(filesOf(SongwrightModel::kEnding), (std::vector<std::string>{"Variation_01.mid", "Variation_02.mid"}));
}

// Which groove the search starts from, seen in the first similar-grooves statement.
struct ReferenceCase
{
    const char* what;
    bool sourceKnown;
    // In the order the search returns them, which matters because the first entry counts as the
    // best one.
    std::vector<RhythmMatch> matches;
    std::vector<std::string> beatTagged;
    std::string expected;   // empty: nothing is searched
};

TEST_F(SuggestionsFixture, ReferenceGrooveChoice)
{
    // A known source does not simply take the lowest score: with x at 5 before y at 0, x is
    // expected, since a score of 0 counts specially only for the source's own id. For an unknown
    // source the Beat tag breaks ties: y at 5 loses to x at 4 despite its tag, but at an equal 4
    // the first tagged match, y, replaces x.
    const std::vector<ReferenceCase> cases = {
        {"known source, own id at score 0", true, {match(3, "x"), match(0, "src")}, {}, "src"},
        {"known source, no score 0 of its own", true, {match(5, "x"), match(0, "y")}, {}, "x"},
        {"known source, no rhythm result", true, {}, {}, "src"},
        {"unknown source, best match", false, {match(4, "x"), match(5, "y")}, {"y"}, "x"},
        {"unknown source, later same-score Beat match", false, {match(4, "x"), match(4, "y"), match(4, "z")},
         {"y", "z"}, "y"},
        {"unknown source, no rhythm result", false, {}, {}, ""},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own services, so rows, tags and recorded questions do not carry over
        // from the case before.
        FakeServices services;
        SongwrightModel m {services};
        auto& g = services.grooves;
        for (const char* id : {"x", "y", "z"})
            g.add(id, "G/", std::string(id) + ".mid", 10);
        if (c.sourceKnown)
            g.add("src", "S/", "src.mid", 10);
        for (const std::string& id : c.beatTagged)
            g.tagsOf[id] = {g.tags.beat};
        g.rhythmAnswers = {c.matches};
        FakeDatabase database {g};
        std::unique_ptr<MidiDrumContainer> block(
            songtest::blockOf(services.kit, services.gm.get(), swtest::sourceGroove().release()));
        block->setBrowserPathParts(StringList("S/src.mid", '/'));

        m.findCandidates(database, *block, block->getPlayingLoop(), 0, 30, context);

        // With neither a known source nor a rhythm match there is no reference groove, so no
        // similar search may be started at all.
        if (c.expected.empty()) {
            EXPECT_TRUE(g.similarAsked.empty());
        } else {
            // Guards the front() calls below, which are undefined on an empty list.
            ASSERT_FALSE(g.similarAsked.empty());
            EXPECT_EQ(g.similarAsked.front().first, c.expected);
            EXPECT_EQ(g.similarAsked.front().second, 0);   // mode 0 leaves the limit to the connection
        }
    }
}

TEST_F(SuggestionsFixture, ExpansionPrefersAPickNearTheReferenceTempoAndKeepsTheRhythmFilter)
{
    auto& g = svc.grooves;
    g.add("ref", "G/A/", "ref.mid", 10, 120);
    g.add("r1", "G/A/", "r1.mid", 11, 120);
    // The far groove scores better (5 against 15) but is 40 BPM away from the reference at 120;
    // the near one is 10 away and is the expected pick.
    g.add("far", "G/B/", "far.mid", 10, 160);
    g.add("near", "G/C/", "near.mid", 10, 130);
    g.add("n1", "G/C/", "n1.mid", 12, 130);
    g.headerIdsByName = {{"SNARE ROLLS 4/4", "77"}};
    g.libraries = {MidiLibraryInfo{"5", "User", "", "User", "/u", true, true},
                   MidiLibraryInfo{"6", "Core", "1.0", "Core", "/c", false, true}};
    g.tagsOf["ref"] = {g.tags.straight};
    g.similar[{"ref", 0}] = {"r1"};
    g.similar[{"near", 0}] = {"n1"};
    g.rhythmAnswers = {{match(0, "ref")}, {match(5, "far"), match(15, "near")}};
    sourceAt("G/A/", "ref.mid");

    const auto rows = model.findCandidates(db, *source, source->getPlayingLoop(), 0, 30, context);

    // The picked groove is a new starting point and not a result: near itself is missing from the
    // rows, while its similar groove n1 is there.
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"r1", "n1"}));
    ASSERT_GE(g.similarAsked.size(), 2u);
    // The limit is what is still wanted: 30 less the one row found around the reference.
    EXPECT_EQ(g.similarAsked[1], (std::pair<std::string, int>{"near", 29}));
    ASSERT_GE(g.rhythmQueries.size(), 3u);
    const GrooveQuery& first = g.rhythmQueries[0];
    // Library 5 is the user's own and is left out of the search, while the core library 6 is not.
    EXPECT_EQ(first.excludedLibraryIds, std::vector<std::string>{"5"});
    EXPECT_EQ(first.excludedHeaderIds, std::vector<std::string>{"77"});
    EXPECT_EQ(first.tempo, "120");
    // The first search identifies the source and carries its tempo alone; the range comes in with
    // the expansion.
    EXPECT_TRUE(first.minTempo.empty());
    const GrooveQuery& expansion = g.rhythmQueries[1];
    // The range is 30 percent to each side of the reference tempo: 120 * 0.7 = 84 and 120 * 1.3 =
    // 156.
    EXPECT_EQ(expansion.minTempo, "84");
    EXPECT_EQ(expansion.maxTempo, "156");
    // The reference's own header joins the exclusions, so the expansion cannot come back with the
    // groove it started from.
    EXPECT_EQ(expansion.excludedHeaderIds, (std::vector<std::string>{"77", "href"}));
    EXPECT_EQ(expansion.genreIds, std::vector<std::string>{"11"});
    EXPECT_EQ(expansion.timeSigIds, std::vector<std::string>{"3"});
    // The reference is tagged straight, so straight is required and its opposite, shuffle, is shut
    // out.
    EXPECT_EQ(expansion.tagIds, (std::vector<std::string>{g.tags.straight}));
    EXPECT_EQ(expansion.excludedTagIds, std::vector<std::string>{g.tags.shuffle});
    // The pick's header is excluded next.
    EXPECT_EQ(g.rhythmQueries[2].excludedHeaderIds, (std::vector<std::string>{"77", "href", "hnear"}));
    // The source is in the database: its block limits the expansion's comparison.
    EXPECT_TRUE(g.rhythmWithBlock[1]);
}

TEST_F(SuggestionsFixture, ExpansionEndsAboveScoreTwentyAndRelaxationAddsNoRowTwice)
{
    auto& g = svc.grooves;
    for (const char* id : {"ref", "a", "b", "c", "d", "x"})
        g.add(id, "G/A/", std::string(id) + ".mid", 10);
    g.tagsOf["ref"] = {g.tags.softHits};
    g.similar[{"ref", 0}] = {"a"};
    g.similar[{"x", 0}] = {"b"};
    // The expansion's best match scores 25, above the limit of 20. A similar row is scripted for x
    // all the same, so following it would show up as a second similar search.
    g.rhythmAnswers = {{match(0, "ref")}, {match(25, "x")}};
    // One answer for each relaxation pass, with repeats on purpose: pass 0 adds b, pass 1 adds c,
    // pass 2 adds nothing and pass 3 adds d.
    g.fullTextAnswers = {{"a", "b"}, {"b", "c"}, {"c"}, {"d", "a"}};
    sourceAt("G/A/", "ref.mid");

    const auto rows = model.findCandidates(db, *source, source->getPlayingLoop(), 0, 30, context);

    EXPECT_EQ(ids(rows), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(g.rhythmQueries.size(), 2u);   // the source's and one expansion
    EXPECT_EQ(g.similarAsked.size(), 1u);    // x (score 25) gave nothing
    ASSERT_EQ(g.fullTextQueries.size(), 4u);
    // Each limit is 30 less the rows held so far. The similar search gave a, so the passes start
    // at 29, and the limit drops by one for each new row, not for each row returned.
    EXPECT_EQ(g.fullTextLimits, (std::vector<int>{29, 28, 27, 27}));   // pass 2 found only c again
    auto hasTag = [&](int pass, const std::string& tag) {
        const auto& list = g.fullTextQueries[static_cast<size_t>(pass)].tagIds;
        return std::find(list.begin(), list.end(), tag) != list.end();
    };
    EXPECT_TRUE(hasTag(0, g.tags.beat));
    EXPECT_TRUE(hasTag(1, g.tags.softHits));
    // The reference's soft hits tag is given up from pass 2 on, while the time signature is still
    // required in the last pass.
    EXPECT_FALSE(hasTag(2, g.tags.softHits));
    EXPECT_EQ(g.fullTextQueries[3].timeSigIds, std::vector<std::string>{"3"});
}

TEST_F(SuggestionsFixture, FillSearchStopsAtItsFirstRowsAndEndingsNeedEndingHeaders)
{
    auto& g = svc.grooves;
    g.add("ref", "G/A/", "ref.mid", 10);
    g.add("f1", "G/A/FILLS/", "f1.mid", 10);
    g.similar[{"ref", 1}] = {"f1"};
    // Two answers, one for each of the two findCandidates calls below.
    g.rhythmAnswers = {{match(0, "ref")}, {match(0, "ref")}};
    // Would hand out an extra row if the relaxation ran, so the single expected f1 also shows that
    // it did not.
    g.fullTextAnswers = {{"ref"}};
    sourceAt("G/A/", "ref.mid");

    EXPECT_EQ(ids(model.findCandidates(db, *source, source->getPlayingLoop(), 1, 30, context)),
              std::vector<std::string>{"f1"});
    EXPECT_TRUE(g.fullTextQueries.empty());
    // For fills the full limit of 30 is passed on, unlike mode 0, which passes 0.
    EXPECT_EQ(g.similarAsked.back(), (std::pair<std::string, int>{"ref", 30}));

    // Without these headers an ending search has nothing to restrict itself to and has to come
    // back empty instead of offering ordinary grooves.
    g.endingHeaders.clear();
    EXPECT_TRUE(model.findCandidates(db, *source, source->getPlayingLoop(), 2, 6, context).empty());
    EXPECT_TRUE(g.fullTextQueries.empty());   // no relaxation without ending headers
}

}  // namespace
