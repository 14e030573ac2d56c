// Groove file summaries and their tag text.
#include "midi/GrooveFileInfo.h"

#include <cstdio>
#include <string_view>

#include "midi/MidiFile.h"
#include "midi/TrackBytes.h"

void GrooveFileInfo::parseTags()
{
    while (!text.empty()) {
        const size_t close = text.find('>');
        if (close == std::string::npos)
            break;
        // The opening character is dropped, whatever it is. A tag whose ">"
        // ends the text is parsed like any other.
        const std::string body = close >= 1 ? text.substr(1, close - 1) : std::string();
        text = close + 2 <= text.size() ? text.substr(close + 2) : std::string();
        const size_t colon = body.find(':');
        if (colon == std::string::npos)
            break;
        const std::string_view key = std::string_view(body).substr(0, colon);
        const std::string value = body.substr(colon + 1);
        if (key == "Lib")
            lib = value;
        else if (key == "Genre")
            genre += value + " ";
        else if (key == "Feel")
            feel = value;
        else if (key == "Tool")
            tool = value;
        else if (key == "Type")
            type = value;
        else if (key == "Drummer")
            drummer = value;
        else if (key == "Artist")
            artist = value;
        else if (key == "FreeText")
            freeText = value;
        else if (key == "LeadIns")
            leadIns = value;
        else if (key == "Song")
            song = value;
    }
}

bool GrooveFileInfo::read(const char* path)
{
    MidiFile file;
    if (!file.Read(path))
        return false;
    bool haveTempo = false, haveMeter = false;
    const auto tracks = file.items();
    // Held last track first: walk them in file order.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        const MidiTrack& track = **it;
        midi::TrackBytes bytes{track.data.data(), track.data.size()};
        int running = 0;
        while (!bytes.atEnd()) {
            bytes.varLen();
            if (bytes.atEnd())
                break;
            const uint8_t lead = bytes.peek();
            if (lead == 0xFF) {
                bytes.next();
                const int metaType = bytes.next();
                const uint32_t length = bytes.varLen();
                const uint8_t* p = track.data.data() + bytes.pos;
                const bool whole = length <= bytes.remaining();
                bytes.skip(length);
                if (metaType == 0x2F)
                    break;
                if (!whole)
                    continue;
                if (metaType == 0x51 && length == 3 && !haveTempo) {
                    const uint32_t microseconds = (p[0] << 16) | (p[1] << 8) | p[2];
                    if (microseconds != 0) {
                        tempo = 60000000.0 / microseconds;
                        haveTempo = true;
                    }
                } else if (metaType == 0x58 && length >= 2 && !haveMeter && p[0] > 0
                           && p[1] <= MidiTrack::kMaxDenominatorPower) {
                    numerator = p[0];
                    denominator = 1 << p[1];
                    haveMeter = true;
                } else if (metaType == 0x01) {
                    text.assign(reinterpret_cast<const char*>(p), length);
                    parseTags();
                } else if (metaType == 0x59 && length == 2) {
                    std::printf("Track Sig %d %d\n", p[1], static_cast<int8_t>(p[0]));
                } else if (metaType == 0x54 && length == 5) {
                    std::printf("SMPTE offset %d %d %d %d %d\n", p[4], p[3], p[2], p[1], p[0]);
                }
                continue;
            }
            if (lead == 0xF0 || lead == 0xF7) {
                // System exclusive in a file carries its length.
                bytes.next();
                bytes.skip(bytes.varLen());
                running = 0;
                continue;
            }
            if (lead & 0x80)
                running = bytes.next();
            const int count = MidiLen(running);
            if (count > 0)
                bytes.skip(static_cast<size_t>(count));
        }
    }
    return true;
}
