// One groove row of a groove database, as texts in the columns' fixed order.
#pragma once

#include <memory>
#include <string>

class MidiLoop;

struct MidiEntityInfo
{
    std::string entityId;               // MIDIENTITY.ID
    std::string name;                   // MIDIENTITY.Name
    std::string fileName;               // FILENAMES.Name
    std::string fileNameId;             // FILENAMES.ID
    std::string path;                   // PATHS.Path (folder inside the library)
    std::string pathId;                 // PATHS.ID
    std::string libraryName;            // LIBRARY.Name
    std::string libraryFormattedName;   // LIBRARY.FormattedName
    std::string libraryPath;            // LIBRARY.Path
    std::string libraryVersion;         // LIBRARY.Version
    std::string libraryId;              // LIBRARY.ID
    std::string headerName;             // HEADER.Name
    std::string headerId;               // HEADER.ID
    std::string powerHandName;          // KITPIECES.Name of MIDIENTITY.PowerHandID
    std::string powerHandId;            // KITPIECES.ID
    std::string resolutionName;         // RESOLUTION.Name
    std::string resolutionId;           // RESOLUTION.ID
    std::string timeSigName;            // TIMESIGS.Name
    std::string timeSigId;              // TIMESIGS.ID
    std::string genreName;              // GENRE.Name
    std::string genreId;                // GENRE.ID
    std::string tempo;                  // MIDIENTITY.Tempo (beats per minute)
    std::string intensity;              // MIDIENTITY.Intensity
    std::string intensity2;             // MIDIENTITY.Intensity2
    std::string length;                 // MIDIENTITY.Length
    std::string extraInfo;              // MIDIENTITY.ExtraInfo
    std::string favorite;               // MIDIENTITY.Favorite

    bool noLibraryVersion = false;      // libraryVersion is empty: a user MIDI folder
    float matchScore = 0.0f;            // tap-rhythm score in percent, set by the provider
    std::string kitCount;               // KITCOUNT.KitCount, where the query selects it
    // Kept for the provider's preview handling; copied verbatim.
    double normalizedIntensity = 0.0;
    double normalizedIntensity2 = 0.0;
    bool fileAvailable = false;
    bool libraryInstalled = false;
    // The file check of fileAvailable has been made.
    bool fileChecked = false;
    // The groove's loop once the provider loaded it; copies share it.
    std::shared_ptr<MidiLoop> loop;
};
