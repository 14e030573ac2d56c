// A groove database provider for the window's tests: the groove panel
// tests' provider on the window's bridge, with one result row that carries
// its loop.
#pragma once

#include <memory>
#include <string>

#include "tests/Common/gui/browser/GroovePanelFixture.h"
#include "midi/MidiLoop.h"
#include "database/SQLMidiConnection.h"
#include "provider/ProviderResultList.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace editortest {

class ReadyProvider : public paneltest::PanelProvider
{
public:
    explicit ReadyProvider(SQLMainPageBridge* bridge) : PanelProvider(bridge) {}

    // A row: eight hits over four beats, stored at 90 beats per minute.
    void addResult(const std::string& id = "1", const std::string& name = "Groove")
    {
        auto loop = std::make_shared<MidiLoop>(4, 4);
        for (int i = 0; i < 8; ++i)
            songtest::addNote(*loop, i * 0.5, 42, 80);
        loop->length = 4.0;
        loop->lengthFinal = 1;
        MidiEntityInfo row;
        row.entityId = id;
        row.name = name;
        row.path = "_MRV2MIDI_01_@GROOVES/Rock";
        row.fileName = name + ".mid";
        row.tempo = "90";
        row.loop = loop;
        resultList->results.push_back(row);
        selectedRow = 0;
    }
    // The user groove database in that file.
    bool useUserDatabase(const std::string& file)
    {
        userConnection = std::make_unique<SQLMidiConnection>(file, nullptr);
        return userConnection->open(0, 0, true) == 0;
    }
    void closeUserDatabase()
    {
        if (userConnection)
            userConnection->close();
        userConnection.reset();
    }
};

}  // namespace editortest
