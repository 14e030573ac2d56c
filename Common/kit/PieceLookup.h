// What readers of a kit-piece mapping's names and notes see: the product it
// belongs to, how many top-level pieces it has, where a piece of a name or a
// note stands among them and that piece's facts. Readers that never touch a
// piece's notes or children (menus, lanes, amount seeds) take a mapping as
// this; PieceMapping implements it over the pieces themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What readers of a kit piece's identity need, without the piece: its
// name, its priority (0 for the main pieces) and its main key (-1 when none).
// The name is the piece's own text and lives as long as the mapping.
struct PieceFacts
{
    std::string_view name;
    int prio = 0;
    int mainKey = -1;
};

class PieceLookup
{
public:
    virtual const std::string& productName() const = 0;

    virtual size_t pieceCount() const = 0;
    // Index of the first top-level piece of exactly that name, -1 when none.
    virtual int indexOfPieceByName(std::string_view name) const = 0;
    // Index of the first top-level piece whose own or child notes hold the
    // note, -1 when none.
    virtual int indexOfPieceByNote(int note) const = 0;

    // The facts of the top-level piece at index; none when the index is not
    // below the count.
    virtual std::optional<PieceFacts> factsAt(int64_t index) const = 0;
    // The facts of the first piece of exactly that name, depth first (each
    // top-level piece, then its descendants, before the next); none when none.
    virtual std::optional<PieceFacts> factsByName(std::string_view name) const = 0;
    // The facts of the top-level piece indexOfPieceByNote finds; none when none.
    virtual std::optional<PieceFacts> factsByNote(int note) const = 0;

protected:
    // A mapping is not deleted through this interface (a vendor goes with
    // its last reference).
    ~PieceLookup() = default;
};
