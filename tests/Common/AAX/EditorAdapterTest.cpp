// The editor adapter with the rich test product's editor, headless: what the
// host's GUI calls reach of the editor before, while and after it is open in
// a container, the view size, clamped draw areas, and the window-size
// requests of the instrument that reach the container only while a GUI
// object that showed the editor lives.
#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "platform/vst2/AEffEditor.h"
#include "tests/Common/AAX/AaxTestRig.h"
#include "AAX/DODUDE_GUI.h"
#include "platform/vst2/VstOpcodes.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A container whose native pointer is the container itself.
class RecordingContainer final : public AAX_IViewContainer
{
public:
    explicit RecordingContainer(int32_t type = AAX_eViewContainer_Type_XWindow) : type(type) {}
    int32_t GetType() override { return type; }
    void* GetPtr() override { return this; }
    AAX_Result SetViewSize(AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    int32_t type;
    std::vector<AAX_Point> sizes;
};

// The GUI object through the effect's procedure 1, as a host makes it.
std::unique_ptr<AAX_CEffectGUI> makeGui(RichRig& rig)
{
    const auto creator = reinterpret_cast<AAX_CreateEffectGUIProc>(
        rig.instance->effect().procedure(AAX_eProcPtrID_Create_EffectGUI));
    EXPECT_NE(creator, nullptr);
    std::unique_ptr<AAX_CEffectGUI> gui(creator ? creator() : nullptr);
    EXPECT_NE(dynamic_cast<DODUDE_GUI*>(gui.get()), nullptr);
    if (gui)
        gui->Initialize(rig.wrapper);
    return gui;
}

// The rich instance's GUI object, shown in a container.
struct ShownEditor
{
    RichRig rig;
    RecordingContainer container;
    std::unique_ptr<AAX_CEffectGUI> gui = makeGui(rig);

    ShownEditor()
    {
        if (gui)
            gui->SetViewContainer(&container);
    }
};

bool sameRect(const ERect& a, const ERect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

TEST(AaxEditorAdapter, TheViewSizeComesFromTheOpenEditorsRectangleOnly)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    auto gui = makeGui(rig);
    ASSERT_TRUE(gui);
    EXPECT_EQ(rig.wrapper->registeredEditor(), gui.get());

    AAX_Point size;
    size.horz = 123.0f;
    size.vert = 45.0f;
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 123.0f) << "nothing is open yet";
    EXPECT_EQ(size.vert, 45.0f);
    EXPECT_EQ(rig.report().editorOpens, 0);

    RecordingContainer container;
    gui->SetViewContainer(&container);
    EXPECT_EQ(rig.report().editorOpens, 1);
    EXPECT_EQ(rig.report().editorWindow, static_cast<void*>(&container));
    // The editor's rectangle is (10, 20) to (610, 820), top and left first.
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 800.0f);
    EXPECT_EQ(size.vert, 600.0f);

    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(rig.report().editorIdles, 2);
    EXPECT_EQ(gui->ParameterUpdated("pm00"), AAX_SUCCESS);

    gui->SetViewContainer(nullptr);
    EXPECT_EQ(rig.report().editorCloses, 1);
    EXPECT_EQ(rig.wrapper->registeredEditor(), nullptr) << "no window: size requests have nowhere to go";
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(rig.report().editorIdles, 2);

    // Shown again by the same GUI object: open and registered again.
    gui->SetViewContainer(&container);
    EXPECT_EQ(rig.report().editorOpens, 2);
    EXPECT_EQ(rig.wrapper->registeredEditor(), gui.get());
}

TEST(AaxEditorAdapter, AContainerOfTypeNoneOpensNothingAndIdleAndDrawThenDoNothing)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    auto gui = makeGui(rig);
    ASSERT_TRUE(gui);
    RecordingContainer none(AAX_eViewContainer_Type_NULL);
    gui->SetViewContainer(&none);
    EXPECT_EQ(rig.report().editorOpens, 0);

    AAX_Rect area;
    area.width = 100.0f;
    area.height = 100.0f;
    EXPECT_EQ(gui->Draw(&area), AAX_SUCCESS);
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    AAX_Point size;
    gui->GetViewSize(&size);
    EXPECT_EQ(rig.report().editorDraws, 0);
    EXPECT_EQ(rig.report().editorIdles, 0);
    EXPECT_EQ(size.horz, 0.0f);
    EXPECT_EQ(gui->Draw(nullptr), AAX_SUCCESS);
    EXPECT_EQ(gui->GetViewSize(nullptr), AAX_ERROR_INVALID_ARGUMENT);
}

TEST(AaxEditorAdapter, DestroyingTheGuiObjectWithTheEditorOpenClosesTheEditorFirst)
{
    ShownEditor shown;
    RichRig& rig = shown.rig;
    ASSERT_TRUE(rig.instrument && shown.gui);
    ASSERT_TRUE(rig.instrument->getEditor()->isOpen());
    shown.gui.reset();
    EXPECT_EQ(rig.report().editorCloses, 1);
    EXPECT_FALSE(rig.instrument->getEditor()->isOpen());
    EXPECT_EQ(rig.wrapper->registeredEditor(), nullptr);
}

TEST(AaxEditorAdapter, DrawAreasReachTheEditorWithEverySideHeldInSixteenBits)
{
    ShownEditor shown;
    RichRig& rig = shown.rig;
    ASSERT_TRUE(rig.instrument && shown.gui);

    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kHuge = 3.0e38f;
    struct Case
    {
        AAX_Rect area;          // top, left, width, height
        ERect expected;         // top, left, bottom, right
    };
    const Case cases[] = {
        {{10.7f, 20.2f, 100.0f, 50.0f}, {10, 20, 60, 120}},
        {{0.0f, 0.0f, 800.0f, 600.0f}, {0, 0, 600, 800}},
        // Past the range a plain conversion wraps: 33000 would come out as -32536.
        {{32000.0f, 100.0f, 50.0f, 1000.0f}, {32000, 100, 32767, 150}},
        {{-40000.0f, -1.0e9f, 10.0f, 10.0f}, {-32768, -32768, -32768, -32768}},
        // Two huge floats added in float overflow to infinity: still clamped.
        {{kHuge, kHuge, kHuge, kHuge}, {32767, 32767, 32767, 32767}},
        {{kNaN, 5.0f, 10.0f, 20.0f}, {0, 5, 0, 15}},
    };
    int32_t draws = 0;
    for (const Case& c : cases) {
        AAX_Rect area = c.area;
        EXPECT_EQ(shown.gui->Draw(&area), AAX_SUCCESS);
        ASSERT_EQ(rig.report().editorDraws, ++draws);
        const ERect& got = rig.report().lastDraw;
        EXPECT_TRUE(sameRect(got, c.expected))
            << c.area.top << "," << c.area.left << "," << c.area.width << "," << c.area.height << " gave " << got.top
            << "," << got.left << "," << got.bottom << "," << got.right;
    }
}

// The instrument's request before, while and after the editor shows; the
// last one reaches a GUI object that no longer exists unless it unregistered
// (AddressSanitizer reports the use after free).
TEST(AaxEditorAdapter, SizeRequestsReachTheContainerOnlyWhileTheGuiObjectShowsTheEditor)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    RecordingContainer container;
    auto gui = makeGui(rig);
    ASSERT_TRUE(gui);
    rig.instrument->askHost(audioMasterSizeWindow, 640, 480);
    EXPECT_TRUE(container.sizes.empty()) << "not shown yet";

    gui->SetViewContainer(&container);
    rig.instrument->askHost(audioMasterSizeWindow, 640, 480);
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(container.sizes[0].horz, 640.0f) << "index is the width";
    EXPECT_EQ(container.sizes[0].vert, 480.0f) << "value is the height";

    gui.reset();
    // The instrument's editor opened again by another road: the instance
    // must not hand the request to the destroyed GUI object.
    AEffect* effect = rig.wrapper->effect();
    RecordingContainer elsewhere;
    effect->dispatcher(effect, effEditOpen, 0, 0, &elsewhere, 0.0f);
    rig.instrument->askHost(audioMasterSizeWindow, 320, 240);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(container.sizes.size(), 1u);
    EXPECT_TRUE(elsewhere.sizes.empty());
}

TEST(AaxEditorAdapter, ANewerGuiObjectKeepsItsRegistrationWhenAnOlderOneGoes)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    auto older = makeGui(rig);
    auto newer = makeGui(rig);
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(rig.wrapper->registeredEditor(), newer.get());
    older.reset();
    EXPECT_EQ(rig.wrapper->registeredEditor(), newer.get());
}
