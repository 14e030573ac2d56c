// The editor's kit layout and saved-state readers.
#include "gui/editor/popups/EditorReaders.h"

#include "gui/editor/kit/KitLayout.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"

int MVKitLayoutReader::readEntry(ReaderContext& ctx)
{
    readKeyword(ctx);
    return 1;
}

// The parser's answer is passed on unchanged; readEntry drops it and goes on.
int MVKitLayoutReader::readKeyword(ReaderContext& ctx)
{
    return editor.readKitLayoutEntry(ctx);
}

int MVSaveReader::readKeyword(ReaderContext& ctx)
{
    return editor.readSavedStateEntry(ctx);
}

int MVSaveReader::readSavedState(SavedStateParser& editor, std::string_view chunkText)
{
    RawConfigFile text;
    // The chunk text is a view, so its characters must stay in place until readText returns. The
    // answer of 1 does not tell whether the parser ended early.
    text.attachStream(chunkText, "Save Chunk");
    MVSaveReader reader(editor);
    reader.readText(text);
    return 1;
}
