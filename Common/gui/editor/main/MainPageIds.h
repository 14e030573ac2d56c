// The main window's pages by the number the editor keeps as its current
// page and indexes its page views with. A saved "VisibleTab" names one of
// the first four; the developers' query page is never saved. The parts that
// only need to know which page is in sight include this alone.
#pragma once

#include <cstdint>

struct MainPageIds
{
    enum Page : int32_t
    {
        kMixerPage = 0,
        kDrumsPage = 1,
        kBrowserPage = 2,
        kSearchPage = 3,
        kQueryPage = 4,
    };
    // The pages a saved "VisibleTab" may name.
    static constexpr int32_t kFirstSavedPage = kMixerPage;
    static constexpr int32_t kLastSavedPage = kSearchPage;
};
