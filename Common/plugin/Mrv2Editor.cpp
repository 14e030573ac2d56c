/*
 * Holds one atomic editor maker; release and acquire let createEditor see everything the
 * installing thread wrote before setting it.
 */
#include "plugin/Mrv2Editor.h"

#include <atomic>

namespace {
std::atomic<EditorFactory> gEditorFactory {nullptr};
}

void setEditorFactory(EditorFactory factory)
{
    gEditorFactory.store(factory, std::memory_order_release);
}

Mrv2Editor* createEditor(Zod2Idiz* instrument)
{
    const EditorFactory factory = gEditorFactory.load(std::memory_order_acquire);
    return factory ? factory(instrument) : nullptr;
}
