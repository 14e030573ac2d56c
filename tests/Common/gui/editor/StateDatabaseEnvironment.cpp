// Every editor of the test program gets the state-driven groove database;
// the tests of the real provider switch it off for their own editors.
#include <gtest/gtest.h>

#include <memory>

#include "gui/editor/main/Mrv2MainEditor.h"
#include "tests/Common/gui/editor/StateDatabase.h"

StateDatabase* stateDatabaseOf(const Mrv2MainEditor* editor)
{
    return editor ? dynamic_cast<StateDatabase*>(editor->getDatabase()) : nullptr;
}

void useStateDatabase()
{
    Mrv2MainEditor::setDatabaseFactory([](Mrv2MainEditor&) { return std::make_unique<StateDatabase>(); });
}

namespace {

class StateDatabaseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { useStateDatabase(); }
    void TearDown() override { Mrv2MainEditor::setDatabaseFactory(nullptr); }
};

[[maybe_unused]] const auto* const kStateDatabase = ::testing::AddGlobalTestEnvironment(new StateDatabaseEnvironment);

}  // namespace
