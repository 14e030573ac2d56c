// The kit picture of a sound library: its "GraphicsV2" folder with the
// "KitLayout" text and, for every kit position the picture can place, the
// pictures the editor's kit pads read (the still picture with its hit
// animation strip, the highlight, selection, unloaded and inactive pictures,
// and one region picture per part of the drum that an articulation is played
// on), and the stage behind the kit ("background.png", and a dimmed one for
// block editing, "midi_edit_popup_drums_bg.png"). Every picture is drawn
// here, with cairo.
#pragma once

#include <string>
#include <vector>

#include "tools/defaultkit/KitArtPlan.h"

namespace kitart {

struct KitPictureReport
{
    int pieces = 0;                        // positions drawn
    std::vector<std::string> leftOut;      // positions the stage had no room for
    int files = 0;                         // pictures written
    long long pixels = 0;                  // of all pictures written
    std::string keptAside;                 // where a GraphicsV2 that was there went (empty: none)
};

// Writes libraryFolder/GraphicsV2 for the pieces (in the library's position
// order). It is drawn beside its place and moved there whole; a GraphicsV2
// folder that was there is kept as GraphicsV2.previous (replacing an older
// one). False, with the reason in *error, when a file cannot be written.
bool writeKitPicture(const std::string& libraryFolder, const std::vector<KitPiece>& pieces, std::string* error,
                     KitPictureReport* report = nullptr);

// The pieces of a library folder's setup ("uberconfig"): every kit position
// with the drum it plays by default and the articulations of all its drums.
// Empty, with the reason in *error, when the setup cannot be read.
std::vector<KitPiece> piecesOfLibrary(const std::string& libraryFolder, std::string* error);

}  // namespace kitart
