// Hands the groove database provider the rhythm engine's search as the
// ranking of its Knockseek searches; the editor calls it on the provider it
// creates.
#pragma once

class SQLMidiDataProvider;

// The provider's ranking thread then runs searchGroovesByRhythm on its
// connection copy with a copy of the filter, for the hundred it keeps.
void useRhythmSearchForRanking(SQLMidiDataProvider& provider);
