/*
 * Questions a temporary instrument through its VST2 dispatcher and turns the answers, together
 * with the table of variants, into AAX effects. describeEffects creates that instrument, gathers
 * the names of each variant and has describeVariant fill a setup record, which
 * DODUDE_CInstr::describeComponent turns into a component. The finished effect is then added to
 * the collection. The instrument has to stay open until the package names are settled, and is
 * closed on every way out after its creation. The two creators at the end are what the host calls
 * later to make real instances.
 */
#include "AAX/DODUDE_Desc.h"

#include "platform/aax/AAX_IAssertionService.h"
#include "platform/aax/AAX_ICollection.h"
#include "AAX/AaxModule.h"
#include "AAX/AaxProduct.h"
#include "AAX/AaxSetupInfo.h"
#include "AAX/AaxVariants.h"
#include "platform/vst2/AudioEffect.h"
#include "AAX/DODUDE.h"
#include "AAX/DODUDE_CInstr.h"
#include "AAX/DODUDE_GUI.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstPinProperties.h"

#include <filesystem>
#include <new>
#include <string_view>
#include <vector>

// Written by DODUDE_CInstr::describeComponent. They are shared by all variants, so a node
// described for one counts as described for the whole process.
std::atomic<bool> hasGlobalMidiNode{false};
std::atomic<bool> hasInputMidiNode{false};
std::atomic<bool> hasOutputMidiNode{false};
std::atomic<bool> hasTransportNode{false};

namespace {

constexpr const char* kDescriptionAssertion = "err == AAX_SUCCESS";

// Needs a collection that is not null; describeEffects has turned a null one away before anything
// here is called.
void reportAssertion(AAX_ICollection* collection, const char* text)
{
    logError("AAX: assertion \"%s\" failed while describing the effects\n", text);
    if (AAX_IAssertionService* service = collection->GetAssertionService())
        service->Assert(text);
}

// The non-empty lines of a name list.
std::vector<std::string> splitLines(const char* list)
{
    // "A\n\nB\n" gives "A" and "B"; a null list gives no lines. The lines are copies, so they do
    // not depend on the list afterwards.
    std::vector<std::string> lines;
    std::string_view text(list ? list : "");
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty())
            lines.emplace_back(line);
        // Without a further line break, substr has already taken the whole rest. Leaving here is
        // necessary: npos + 1 wraps to 0, so remove_prefix would remove nothing and the loop would
        // never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A text the instrument writes into a buffer, cut to maxLength characters. The
// buffer is larger than any VST2 limit: plug-ins are known to write past theirs.
std::string askText(AEffect* effect, int32_t opcode, size_t maxLength)
{
    // Zeroed, so an instrument that writes nothing yields an empty text; the last byte is set to 0
    // afterwards in case the text came without an end.
    char buffer[256] = {};
    effect->dispatcher(effect, opcode, 0, 0, buffer, 0.0f);
    buffer[sizeof(buffer) - 1] = 0;
    std::string text(buffer);
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

// One variant's effect; answers the OR of its calls' results.
AAX_Result describeVariant(AAX_ICollection* collection, AAX_IEffectDescriptor* descriptor, AEffect* effect,
                           bool instrument, int variantIndex, const std::vector<std::string>& names)
{
    // names must not be empty, since the node names below are built from its first entry;
    // describeEffects skips variants without names.
    const AaxVariant& variant = kAaxVariants[size_t(variantIndex)];
    AAX_Result result = AAX_SUCCESS;
    for (const std::string& name : names)
        result |= descriptor->AddName(name.c_str());
    result |= descriptor->AddCategory(instrument ? AAX_ePlugInCategory_SWGenerators : AAX_ePlugInCategory_Effect);
    result |= descriptor->AddResourceInfo(AAX_eResourceType_PageTable, kAaxPageTableResource);
    // Creators of different signatures go through one generic pointer type; the id beside each
    // tells the host which one it is.
    result |= descriptor->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&createEffectParameters),
                                     AAX_eProcPtrID_Create_EffectParameters);
    result |= descriptor->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&createEffectGUI),
                                     AAX_eProcPtrID_Create_EffectGUI);
    const std::string identifier = aaxEffectIdentifier(getAaxProductId(), variant.word);

    AaxSetupInfo setup;
    if (instrument) {
        setup.mNeedsInputMIDI = true;
        setup.mInputMIDINodeName = names.front();
        setup.mInputMIDIChannelMask = 1;
    }
    // A VST2 plug-in answers 1 for yes, 0 for unknown and -1 for no, so only a clear yes gets an
    // output node. The MIDI needs depend on the instrument and not on the variant, which suits the
    // flags shared by all variants.
    if (effect->dispatcher(effect, effCanDo, 0, 0, const_cast<char*>("sendVstMidiEvent"), 0.0f) > 0) {
        setup.mNeedsOutputMIDI = true;
        setup.mOutputMIDINodeName = names.front() + " out";
        setup.mOutputMIDIChannelMask = 1;
    }
    setup.mNeedsTransport = true;
    setup.mInputStemFormat = variant.inputStem;
    setup.mOutputStemFormat = variant.outputStem;
    setup.mProductID = getAaxProductId();
    setup.mPluginID = variant.pluginID;
    int32_t mainChannels = variant.mainChannels;
    // The wrapped variant follows the instrument's first output pin. It turns mono only if the pin
    // was answered and is not marked stereo; an unanswered request keeps the table's formats.
    // mainChannels has to change along with them, as the aux stems are collected from it.
    if (variantIndex == kAaxWrappedVariant) {
        VstPinProperties pin{};
        if (effect->dispatcher(effect, effGetOutputProperties, 0, 0, &pin, 0.0f) != 0
            && !(pin.flags & kVstPinIsStereo)) {
            setup.mInputStemFormat = AAX_eStemFormat_Mono;
            setup.mOutputStemFormat = AAX_eStemFormat_Mono;
            mainChannels = 1;
        }
    }
    if (instrument && variantIndex != kAaxMixdownVariant) {
        const std::vector<AaxAuxStem> stems = collectAuxStems(effect, mainChannels);
        setup.mNumAuxOutputStems = static_cast<int32_t>(stems.size());
        for (size_t i = 0; i < stems.size(); ++i) {
            setup.mAuxOutputStemNames[i] = stems[i].name;
            setup.mAuxOutputStemFormats[i] = stems[i].format;
        }
    }

    result |= DODUDE_CInstr::describeComponent(descriptor, setup, collection->GetAssertionService());
    // An effect whose description failed in any call is not added to the collection.
    if (result != AAX_SUCCESS) {
        reportAssertion(collection, kDescriptionAssertion);
        return result;
    }
    result = collection->AddEffect(identifier.c_str(), descriptor);
    if (result != AAX_SUCCESS)
        reportAssertion(collection, kDescriptionAssertion);
    return result;
}

}  // namespace

std::string aaxEffectIdentifier(AAX_CTypeID productID, const char* word)
{
    std::string identifier = kAaxIdentifierPrefix;
    // Takes the bytes from the highest down: 0x61626364 adds "abcd". A null word leaves the
    // identifier ending in the point.
    for (int shift = 24; shift >= 0; shift -= 8)
        identifier += static_cast<char>((productID >> shift) & 0xFF);
    identifier += '.';
    identifier += word ? word : "";
    return identifier;
}

AAX_Result describeEffects(AAX_ICollection* collection)
{
    if (!collection) {
        logError("AAX: the host gave no collection to describe the effects in\n");
        return AAX_ERROR_NULL_OBJECT;
    }
    // A missing page table is only logged and the description goes on. The error_code form keeps a
    // file system failure from throwing.
    if (aaxModuleHandle()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(aaxResourcePath(kAaxPageTableResource), error))
            logError("AAX: the bundle has no %s\n", kAaxPageTableResource);
    }

    // Requests of the temporary instrument find no instance and are answered 0.
    currentWrapper = nullptr;
    AudioEffect* temporary = createInstrument(&aaxHostCallback);
    if (!temporary) {
        reportAssertion(collection, "instrument != nullptr");
        return AAX_ERROR_NULL_OBJECT;
    }
    AEffect* effect = temporary->getAeffect();
    const bool instrument = aaxIsInstrument(effect);

    AAX_Result result = AAX_SUCCESS;
    bool described = false;
    for (int v = 0; v < kAaxVariantCount; ++v) {
        const AaxVariant& variant = kAaxVariants[size_t(v)];
        std::vector<std::string> names;
        // A variant without a name function takes the instrument's own name, but only while no
        // earlier variant had names; otherwise it is left out.
        if (variant.names) {
            names = splitLines(variant.names());
        } else if (!described) {
            const std::string name = askText(effect, effGetEffectName, 31);
            if (!name.empty())
                names.push_back(name);
        }
        if (names.empty())
            continue;
        // Set before the outcome is known, so a variant that fails still counts and the
        // instrument's name is not used for a later one.
        described = true;
        AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
        if (!descriptor) {
            // This early return has to close the temporary instrument itself, because the effClose
            // at the end is not reached.
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
            return AAX_ERROR_NULL_OBJECT;
        }
        // Each variant answers for itself: one that fails does not take the
        // later ones with it.
        result |= describeVariant(collection, descriptor, effect, instrument, v, names);
    }

    result |= collection->SetManufacturerName(kAaxManufacturerName);
    std::vector<std::string> packageNames = splitLines(getAaxPackageNames());
    // The product's own list wins; the instrument's product string is only the fallback, and if
    // that is empty too no package name is added.
    if (packageNames.empty()) {
        const std::string product = askText(effect, effGetProductString, 16);
        if (!product.empty())
            packageNames.push_back(product);
    }
    for (const std::string& name : packageNames)
        result |= collection->AddPackageName(name.c_str());
    result |= collection->SetPackageVersion(kAaxPackageVersion);

    // Comes after the last askText, since effClose ends the instrument and neither effect nor
    // temporary may be used after it.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return result;
}

AAX_CEffectParameters* createEffectParameters()
{
    // If memory for the object cannot be had, the host receives null. The instrument itself is
    // made later, in EffectInit.
    return new (std::nothrow) DODUDE();
}

AAX_CEffectGUI* createEffectGUI()
{
    return new (std::nothrow) DODUDE_GUI();
}
