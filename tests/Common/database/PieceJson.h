// A kit-piece layout as JSON (name, prio, notes and child pieces of every
// piece), the form the Python references read it in.
#pragma once

#include <string>

#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"

namespace piecejson {

inline std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string pieceJson(const PieceParser& piece)
{
    std::string notes;
    for (int note : piece.notes())
        notes += (notes.empty() ? "" : ",") + std::to_string(note);
    std::string children;
    for (size_t i = 0; i < piece.childCount(); ++i)
        children += (children.empty() ? "" : ",") + pieceJson(*piece.child(i));
    return "{\"name\":" + quoted(piece.name()) + ",\"prio\":" + std::to_string(piece.prio()) + ",\"notes\":[" + notes
           + "],\"children\":[" + children + "]}";
}

// The list of the layout's top-level pieces.
inline std::string layoutJson(const PieceVendor& layout)
{
    std::string json = "[";
    for (size_t i = 0; i < layout.pieceCount(); ++i)
        json += (i == 0 ? "" : ",") + pieceJson(*layout.getPiece(static_cast<int64_t>(i)));
    return json + "]";
}

}  // namespace piecejson
