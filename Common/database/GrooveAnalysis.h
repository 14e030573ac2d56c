// What the analysis of a groove file yields: the values its groove row,
// kit-piece rows, tag rows and pattern row are written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GrooveAnalysis
{
    // One column of the pattern row with its value.
    struct PatternColumn
    {
        std::string name;   // "firstCount3", "secPHPatt" ...
        int64_t value = 0;
    };

    double tempoBpm = 120.0;    // quarter notes per minute, as the file gives it
    int tempo = 120;            // rounded
    int numerator = 4;
    int denominator = 4;
    int length = 0;             // quarter notes, rounded up to whole beats
    float intensity = 0.0f;
    float intensity2 = 0.0f;
    int hitStrength = 0;        // velocity
    std::string powerHandName;
    int grid = 4;               // notes per whole note
    std::string resolutionName;
    std::vector<std::string> kitPieceIds;
    std::vector<std::string> tagIdsToAdd;      // appended to the caller's
    std::vector<std::string> tagIdsToRemove;   // appended to the caller's

    bool hasPatternRow = false;   // false when no group plays in the bars
    int patternLength = 0;        // positions of one bar
    int leadIndex = -1;
    int startBar = 0;
    std::vector<PatternColumn> patternColumns;   // in the order written

    std::string timeSignature() const { return std::to_string(numerator) + "/" + std::to_string(denominator); }
};
