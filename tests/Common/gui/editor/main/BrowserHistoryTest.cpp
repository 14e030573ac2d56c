// The browser's folder history: visits record the folder left behind once,
// back reaches the root, a new visit after back forgets the forward list;
// the selected path's state line doubles its quotes.
#include <gtest/gtest.h>

#include "gui/editor/main/BrowserHistory.h"

namespace {

TEST(BrowserHistory, VisitsBackAndForwardAsAWebBrowserKeepsThem)
{
    BrowserHistory history;
    history.noteChange("Rock", false);
    EXPECT_FALSE(history.canGoBack());   // the root is not recorded
    history.noteChange("Rock", false);
    history.noteChange("Funk", false);
    history.noteChange("Funk", false);
    EXPECT_EQ(history.backEntries(), std::vector<std::string>({"Rock"}));

    EXPECT_EQ(history.back(), std::optional<std::string>("Rock"));
    EXPECT_EQ(history.current(), "Rock");
    EXPECT_TRUE(history.canGoForward());
    EXPECT_EQ(history.forward(), std::optional<std::string>("Funk"));
    EXPECT_EQ(history.back(), std::optional<std::string>("Rock"));
    // The browser following a button is not a visit.
    history.navigating = true;
    history.noteChange("Rock", false);
    history.navigating = false;
    EXPECT_TRUE(history.canGoForward());
    // A new visit after going back forgets what lay ahead.
    history.noteChange("Latin", false);
    EXPECT_FALSE(history.canGoForward());
    EXPECT_EQ(history.backEntries(), std::vector<std::string>({"Rock"}));
}

TEST(BrowserHistory, TheSelectedPathLineDoublesItsQuotes)
{
    EXPECT_EQ(selectedBrowserPathLine("Rock/12\" Mix"), "SelectedBrowserPath \"Rock/12\"\" Mix\"\n");
    EXPECT_EQ(selectedBrowserPathLine("a\nb"), "SelectedBrowserPath \"a b\"\n");
}

}  // namespace
