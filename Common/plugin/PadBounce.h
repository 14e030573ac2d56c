// The offline bounce of one pad: every velocity layer played alone at full
// gain through the instrument's whole signal path, each mixer output pair
// written to WAV files; or, in the sample-export mode, the pad's edited
// samples written back as sample files.
#pragma once

#include <cstdint>
#include <string>

class Pad;
class BounceHost;

// Bounces one pad into folder/<output>/[<pad>/]<pad><letter><nn>(.wav |
// .L.wav + .R.wav). Answers the largest peak over every file written.
// Runs with the instrument out of processing (OfflineBounce::startBounce).
float BouncePad(BounceHost& instrument, const std::string& folder, Pad& pad, int32_t bits, int32_t options);

// The sample-export mode: the samples of the pad's designated microphone
// whose trimmed range or loop was edited are written to
// folder/<microphone>/<pad><letter><nn>.wav. Answers the files written.
int32_t exportPadSamples(BounceHost& instrument, const std::string& folder, Pad& pad);

// The text "%s%c%.2d" of a layer label (name, letter, number).
std::string bounceLayerName(const std::string& name, char letter, int32_t number);
