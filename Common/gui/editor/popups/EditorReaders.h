// The two configuration-text readers of the editor: the kit layout text and
// the editor's saved state. Each hands every entry to its parser (the editor).
#pragma once

#include <string>
#include <string_view>

#include "foundation/ChunkReader.h"
#include "foundation/ConfigFileReader.h"

class KitLayoutParser;

class MVKitLayoutReader : public ConfigFileReader
{
public:
    explicit MVKitLayoutReader(KitLayoutParser& editor) : editor(editor) {}
    // A line the parser refused has been reported; the next line is read.
    int readEntry(ReaderContext& ctx) override;
    int readKeyword(ReaderContext& ctx);

private:
    KitLayoutParser& editor;
};

// What reads the editor's saved state (the main editor window).
class SavedStateParser
{
public:
    // One entry, the cursor after its keyword: non-zero goes on, 0 ends the text.
    virtual int readSavedStateEntry(ReaderContext& ctx) = 0;

protected:
    ~SavedStateParser() = default;
};

class MVSaveReader : public ChunkReader
{
public:
    explicit MVSaveReader(SavedStateParser& editor) : editor(editor) {}
    int handleEntry(ReaderContext& ctx) override { return readKeyword(ctx); }
    int readKeyword(ReaderContext& ctx);
    // Reads every line of a saved-state chunk text through a reader on the
    // stack; answers 1.
    static int readSavedState(SavedStateParser& editor, std::string_view chunkText);

private:
    SavedStateParser& editor;
};
