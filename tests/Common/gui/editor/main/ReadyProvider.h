// A groove database provider for the window's tests: the groove panel
// tests' provider on the window's bridge, with one result row that carries
// its loop.
#pragma once

#include <memory>

#include "GroovePanelFixture.h"
#include "MidiLoop.h"
#include "SongTestKit.h"

namespace editortest {

class ReadyProvider : public paneltest::PanelProvider
{
public:
    explicit ReadyProvider(SQLMainPageBridge* bridge) : PanelProvider(bridge) {}

    // One row: eight hits over four beats, stored at 90 beats per minute.
    void addResult()
    {
        auto loop = std::make_shared<MidiLoop>(4, 4);
        for (int i = 0; i < 8; ++i)
            songtest::addNote(*loop, i * 0.5, 42, 80);
        loop->length = 4.0;
        loop->lengthFinal = 1;
        MidiEntityInfo row;
        row.entityId = "1";
        row.name = "Groove";
        row.tempo = "90";
        row.loop = loop;
        results.push_back(row);
        selectedRow = 0;
    }
};

}  // namespace editortest
