// Banks and presets as XML exchange documents (bank files ".sxb", preset
// files ".sxp", the clipboard, the merge of factory banks), with the
// conversion of documents from older software and from other products.
#include "effects/runtime/FrameworkUtilities.h"
#include "foundation/Log.h"
#include "effects/runtime/PresetDatabase.h"
#include "effects/runtime/PresetManager.h"
#include "effects/runtime/XmlBinary.h"

#include <sqlite3.h>

#include <vector>

namespace qz {
namespace {

// Format version of the documents written here; a newer one is refused.
constexpr int kManagerFormatVersion = 1;

// The pointer belongs to the string passed in. A temporary lives until the end of the full
// expression, which covers the log calls made here; keeping the pointer longer would leave it
// dangling.
const char* textOf(const juce::String& text)
{
    return text.toRawUTF8();
}

// A non-negative decimal integer attribute; -1 when absent or not a number.
int indexAttribute(const juce::XmlElement& element)
{
    // Surrounding spaces are tolerated: " 12 " gives 12, while "-1" and "1.5" give -1. Nine digits
    // keep the largest value, 999999999, inside an int.
    const juce::String text = element.getStringAttribute("index").trim();
    if (text.isEmpty() || !text.containsOnly("0123456789") || text.length() > 9)
        return -1;
    return text.getIntValue();
}

// Takes over tag, attributes and children of a converter's result.
bool adoptConversion(juce::XmlElement& document, juce::XmlElement* converted, const char* what)
{
    std::unique_ptr<juce::XmlElement> result(converted);
    if (result == nullptr)
    {
        logError("The %s document was refused by its format converter\n", what);
        return false;
    }
    document = *result;
    return true;
}

}  // namespace

// The manager becomes the owner: the previous converter is deleted, and a null pointer leaves
// none, so that documents without a format version go on unconverted.
void PresetManager::setFormatConverter(FormatConverter* converter)
{
    const juce::ScopedWriteLock guard(lock);
    formatConverter.reset(converter);
}

PresetManager::FormatConverter* PresetManager::getFormatConverter() const
{
    const juce::ScopedReadLock guard(lock);
    return formatConverter.get();
}

// One owned converter per product; setting another deletes the one before. A null pointer leaves
// an entry without a converter, which checkVersionAndProduct treats like an unknown product.
void PresetManager::setProductConverter(const juce::String& product, ProductConverter* converter)
{
    const juce::ScopedWriteLock guard(lock);
    productConverters[product].reset(converter);
}

// ---------------------------------------------------------------------------
// Writing

juce::XmlElement* PresetManager::createPresetXmlLocked(int bank, int preset, bool inlineXml)
{
    // Works under the caller's lock, so createBankXml can build its children without locking
    // again. An empty slot, a slot without a row and unreadable content give null. The caller owns
    // the result.
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr || p->contentId == 0)
        return nullptr;
    juce::MemoryBlock content;
    if (!PresetStatements(connection).readContent(p->contentId, content))
        return nullptr;
    auto element = std::make_unique<juce::XmlElement>("preset");
    element->setAttribute("manager_format_version", kManagerFormatVersion);
    element->setAttribute("name", p->name);
    element->setAttribute("flag", p->flag);
    element->setAttribute("product_name", productName);
    // The stored bytes are tried as XML. With inlineXml a state that parses becomes a child
    // element; otherwise the bytes go into the Base64 "content" attribute. readPresetXml looks for
    // the attribute first and the child second, so an element carries one of the two.
    auto state = getXmlFromBinary(content.getData(), content.getSize());
    if (inlineXml && state != nullptr)
        element->addChildElement(state.release());
    else
        element->setAttribute("content", toBase64(content));
    return element.release();
}

juce::XmlElement* PresetManager::createPresetXml(int bank, int preset, bool inlineXml)
{
    const juce::ScopedReadLock guard(lock);
    return createPresetXmlLocked(bank, preset, inlineXml);
}

juce::XmlElement* PresetManager::createBankXml(int bank, bool inlineXml)
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return nullptr;
    auto element = std::make_unique<juce::XmlElement>("bank");
    element->setAttribute("manager_format_version", kManagerFormatVersion);
    element->setAttribute("name", b->name);
    element->setAttribute("product_name", productName);
    element->setAttribute("created_with", b->createdWith);
    element->setAttribute("allow_condition", b->allowCondition);
    // Empty slots produce no child, and "index" records the place of the others: with slots 0 and
    // 2 filled, the children carry 0 and 2. From these numbers writeBankFromXml knows to write an
    // empty row at 1.
    for (int i = 0; i < b->presets.size(); ++i)
        if (auto* child = createPresetXmlLocked(bank, i, inlineXml))
        {
            child->setAttribute("index", i);
            element->addChildElement(child);
        }
    return element.release();
}

// ---------------------------------------------------------------------------
// Reading

bool PresetManager::convertContent(ProductConverter& converter, juce::XmlElement& presetElement)
{
    // The content as step 3 of reading would take it: Base64 first, else the
    // inline state.
    juce::MemoryBlock content;
    if (presetElement.hasAttribute("content"))
    {
        if (!fromBase64Strict(presetElement.getStringAttribute("content"), content, kMaxDocumentContentBytes))
            return false;
    }
    else if (const auto* state = presetElement.getFirstChildElement())
        copyXmlToBinary(*state, content);
    // A preset with neither form of content reaches the converter as an empty block. The result is
    // owned here.
    std::unique_ptr<juce::MemoryBlock> converted(converter.convert(content));
    if (converted == nullptr)
    {
        logError("The content of preset '%s' of product '%s' was refused by its product converter\n",
                 textOf(presetElement.getStringAttribute("name")),
                 textOf(presetElement.getStringAttribute("product_name")));
        return false;
    }
    // Dropping the children leaves the converted Base64 as the sole form of the content. The new
    // product name lets the preset pass the test in readPresetXml and keeps it from being
    // converted a second time.
    presetElement.deleteAllChildElements();
    presetElement.setAttribute("product_name", productName);
    presetElement.setAttribute("content", toBase64(*converted));
    return true;
}

// True comes in two forms: with a null converter the document is already of this product, with one
// set its contents must be converted first. The converter stays owned by productConverters. No
// lock is taken here; the caller has to hold it.
bool PresetManager::checkVersionAndProduct(const juce::XmlElement& document, const char* what,
                                           ProductConverter*& converter)
{
    converter = nullptr;
    // A document without the attribute counts as version 0 and passes; with the format at 1, one
    // marked 2 is refused.
    if (const int version = document.getIntAttribute("manager_format_version", 0); version > kManagerFormatVersion)
    {
        logError("The %s document has the newer format %d; refused\n", what, version);
        return false;
    }
    const juce::String product = document.getStringAttribute("product_name");
    if (product == productName)
        return true;
    const auto found = productConverters.find(product);
    if (found == productConverters.end() || found->second == nullptr)
    {
        logError("The %s document is of product '%s', which '%s' cannot convert; refused\n", what, textOf(product),
                 textOf(productName));
        return false;
    }
    converter = found->second.get();
    return true;
}

// The format comes before the product: a document without a format version goes through the format
// converter, and the product name that comes out of it is what the second check sees. A refusal
// there can leave the document already changed.
bool PresetManager::upgradePresetXml(juce::XmlElement& document, const juce::String& sourceName)
{
    if (formatConverter != nullptr && formatConverter->handlesPresets()
        && !document.hasAttribute("manager_format_version")
        && !adoptConversion(document, formatConverter->convertPreset(document, sourceName, 0), "preset"))
        return false;
    ProductConverter* converter = nullptr;
    if (!checkVersionAndProduct(document, "preset", converter))
        return false;
    return converter == nullptr || convertContent(*converter, document);
}

// The bank's product decides the converter for its presets, whatever product their own elements
// name. The bank gets its new product name after the last preset, so a refused bank still carries
// the old name although some of its presets may be converted.
bool PresetManager::upgradeBankXml(juce::XmlElement& document, const juce::String& sourceName)
{
    if (formatConverter != nullptr && formatConverter->handlesBanks()
        && !document.hasAttribute("manager_format_version")
        && !adoptConversion(document, formatConverter->convertBank(document, sourceName), "bank"))
        return false;
    ProductConverter* converter = nullptr;
    if (!checkVersionAndProduct(document, "bank", converter))
        return false;
    if (converter == nullptr)
        return true;
    // Each preset child converted in turn; a refusal stops at once.
    for (auto* child : document.getChildWithTagNameIterator("preset"))
        if (!convertContent(*converter, *child))
            return false;
    document.setAttribute("product_name", productName);
    return true;
}

// The upgrade runs first because a converter may supply the tag and attributes tested after it.
// When the answer is false, data may be partly filled and must not be used.
bool PresetManager::readPresetXml(juce::XmlElement& document, const juce::String& sourceName, PresetData& data)
{
    if (!upgradePresetXml(document, sourceName))
        return false;
    if (!document.hasTagName("preset") || !document.hasAttribute("name") || !document.hasAttribute("flag")
        || document.getStringAttribute("product_name") != productName)
    {
        logError("A preset document of '%s' lacks its tag, name, flag or product; refused\n", textOf(productName));
        return false;
    }
    data.name = document.getStringAttribute("name");
    data.flag = document.getIntAttribute("flag", 0);
    data.content.reset();
    // With neither the attribute nor a child element the preset still counts as read. Its content
    // is then a block of 0 bytes, which is stored as a content row and not as an empty slot.
    if (document.hasAttribute("content"))
        return fromBase64Strict(document.getStringAttribute("content"), data.content, kMaxDocumentContentBytes);
    if (const auto* state = document.getFirstChildElement())
        copyXmlToBinary(*state, data.content);
    return true;
}

bool PresetManager::readBankXml(juce::XmlElement& document, const juce::String& sourceName, BankData& data)
{
    if (!upgradeBankXml(document, sourceName))
        return false;
    if (!document.hasTagName("bank") || !document.hasAttribute("name")
        || document.getStringAttribute("product_name") != productName)
    {
        logError("A bank document of '%s' lacks its tag, name or product; refused\n", textOf(productName));
        return false;
    }
    data.name = document.getStringAttribute("name");
    data.createdWith = document.getIntAttribute("created_with", kPresetManagerVersionCode);
    data.allowCondition = document.getStringAttribute("allow_condition");
    return true;
}

// With asNew a preset is added to a list of variable length, which fixed slots refuse; without it
// the preset at the index is overwritten. The upgrade rewrites the caller's document in place.
bool PresetManager::insertPresetFromXml(bool asNew, int bank, int index, juce::XmlElement& document,
                                        const juce::String& sourceName, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("insertPresetFromXml"))
        return false;
    if (asNew && slotCount > 0)
        return false;
    // For a new preset the bank alone is tested, since insertPresetAt turns an index outside the
    // list into an append.
    if (asNew ? !validBank(bank) : !validPreset(bank, index))
    {
        logError("Preset database '%s': no %s %d in bank %d for a preset document\n", filePathText(file),
                 asNew ? "place" : "slot", index, bank);
        return false;
    }
    PresetData data;
    if (!readPresetXml(document, sourceName, data))
        return false;
    return asNew ? insertPresetAt(bank, index, data.name, data.flag, &data.content, true, notify)
                 : storePreset(bank, index, data.name, data.flag, &data.content, true, notify);
}

// Must run inside the caller's transaction: a failure can return with rows already written and
// counts on the rollback. The answer "incomplete" means that the bank is written but at least one
// preset was left out.
PresetManager::BankInsert PresetManager::writeBankFromXml(int storedIndex, juce::XmlElement& document,
                                                          const juce::String& sourceName)
{
    BankData bankData;
    if (!readBankXml(document, sourceName, bankData))
        return BankInsert::failed;

    // Every preset child is read before anything is written.
    const int highestIndex = slotCount > 0 ? slotCount - 1 : kMaxDocumentPresetIndex;
    std::vector<std::pair<int, PresetData>> children;
    // One mark per possible index: 128 fixed slots give a highestIndex of 127 and 128 marks.
    // Without fixed slots kMaxDocumentPresetIndex bounds both this list and the number of filler
    // rows a document can cause.
    std::vector<bool> taken(static_cast<size_t>(highestIndex) + 1, false);
    bool skipped = false;
    for (auto* child : document.getChildWithTagNameIterator("preset"))
    {
        const int index = indexAttribute(*child);
        if (index < 0 || index > highestIndex || taken[static_cast<size_t>(index)])
        {
            logError("Bank '%s': a preset with the index \"%s\" outside 0..%d or taken; skipped\n",
                     textOf(bankData.name), textOf(child->getStringAttribute("index")), highestIndex);
            skipped = true;
            continue;
        }
        PresetData data;
        if (!readPresetXml(*child, {}, data))
        {
            logError("Bank '%s': the preset at index %d cannot be read; skipped\n", textOf(bankData.name), index);
            skipped = true;
            continue;
        }
        // Marked after the preset was read, so an unreadable one leaves its index to a later child
        // with the same number. Among readable duplicates the first wins.
        taken[static_cast<size_t>(index)] = true;
        children.emplace_back(index, std::move(data));
    }

    // Without fixed slots the gaps below the largest index taken are filled.
    int slots = slotCount;
    // Children at 0 and 3 give 4 slots, and the last loop writes empty presets at 1 and 2. With
    // fixed slots the count stays at slotCount, so the whole bank gets rows.
    if (slots == 0)
        for (const auto& [index, data] : children)
            slots = std::max(slots, index + 1);

    const PresetStatements sql(connection);
    juce::int64 bankId = 0;
    if (!sql.shiftBankIndexes(true, {storedIndex, true, -1, true})
        || !sql.insertBank(storedIndex, bankData.name, bankData.createdWith, bankData.allowCondition, bankId))
        return BankInsert::failed;
    for (const auto& [index, data] : children)
    {
        juce::int64 contentId = 0;
        juce::int64 presetId = 0;
        if (!sql.insertContent(data.content, contentId)
            || !sql.insertPreset(bankId, index, data.name, data.flag, contentId, presetId))
            return BankInsert::failed;
    }
    for (int index = 0; index < slots; ++index)
    {
        juce::int64 presetId = 0;
        if (!taken[static_cast<size_t>(index)] && !sql.insertPreset(bankId, index, {}, 0, 0, presetId))
            return BankInsert::failed;
    }
    return skipped ? BankInsert::incomplete : BankInsert::complete;
}

// False does not by itself mean that nothing changed: a bank inserted with some presets skipped is
// committed, reloaded and announced, and still answers false.
bool PresetManager::insertBankFromXml(int index, juce::XmlElement& document, const juce::String& sourceName,
                                      bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("insertBankFromXml"))
        return false;
    if (index < 0 || index > bankOrder.size())
        index = bankOrder.size();
    BankInsert result = BankInsert::failed;
    if (!transact([&] {
            result = writeBankFromXml(storedBankIndex(index), document, sourceName);
            return result != BankInsert::failed;
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankInserted(*this, index); }, "pm_bi", {index});
    return result == BankInsert::complete;
}

bool PresetManager::replaceBankFromXml(int bank, juce::XmlElement& document, const juce::String& sourceName,
                                       bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("replaceBankFromXml"))
        return false;
    if (!validBank(bank))
    {
        logError("Preset database '%s': replaceBankFromXml of bank %d outside the index\n", filePathText(file), bank);
        return false;
    }
    const PresetStatements sql(connection);
    const juce::int64 oldBankId = bankIdAt(bank);
    const int stored = storedBankIndex(bank);
    BankInsert result = BankInsert::failed;
    // The new bank takes the stored index, which moves the old one to the
    // next index; that one is then removed and the rest close the gap.
    if (!transact([&] {
            result = writeBankFromXml(stored, document, sourceName);
            return result != BankInsert::failed && sql.deleteContentsOfBank(oldBankId)
                   && sql.deletePresetsOfBank(oldBankId) && sql.deleteBank(oldBankId)
                   && sql.shiftBankIndexes(false, {stored + 1, false, -1, true});
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankDeleted(*this, bank); }, "pm_bd", {bank});
    announce(notify, [&](Listener& l) { l.bankInserted(*this, bank); }, "pm_bi", {bank});
    return result == BankInsert::complete;
}

// Answers the number of banks added, 0 when no bank is due and -1 on failure.
int PresetManager::mergeNewBanks(PresetManager& source, int versionCode, bool notify)
{
    if (!isWritable() || !source.isOpen())
    {
        logError("Factory banks of '%s' cannot be merged into '%s': a file is closed or read-only\n",
                 filePathText(source.getFile()), filePathText(file));
        return -1;
    }
    const int userVersion = getUserVersion();
    if (userVersion < 0 || versionCode <= 0)
    {
        logError("Factory banks cannot be merged into '%s' at version %d from version %d\n", filePathText(file),
                 versionCode, userVersion);
        return -1;
    }
    if (userVersion >= versionCode)
        return 0;

    // The source's banks leave it as documents before this file is locked.
    std::vector<std::unique_ptr<juce::XmlElement>> documents;
    for (int bank = 0, count = source.getNumBanks(); bank < count; ++bank)
    {
        // With user version 5000 and versionCode 5123, a bank created with 5000 is skipped and one
        // created with 5100 is taken. The file is then at 5123, and a further merge of that
        // version returns above.
        if (source.getBankCreatedWith(bank) <= userVersion)
            continue;
        std::unique_ptr<juce::XmlElement> document(source.createBankXml(bank, false));
        if (document == nullptr)
        {
            logError("Factory bank %d of '%s' cannot be read; nothing merged\n", bank, filePathText(source.getFile()));
            return -1;
        }
        documents.push_back(std::move(document));
    }

    const juce::ScopedWriteLock guard(lock);
    // Tested again because the first test ran without this lock, and the file may have been closed
    // or reopened since.
    if (!canChange("mergeNewBanks"))
        return -1;
    const int firstIndex = bankOrder.size();
    const int firstStored = storedBankIndex(firstIndex);
    // One transaction for all banks and the version: a bank that fails leaves
    // the file as it was, so that the next merge offers every bank again
    // without copying any twice.
    const bool merged = transact([&] {
        for (size_t i = 0; i < documents.size(); ++i)
        {
            const juce::String name = documents[i]->getStringAttribute("name");
            // The index is not reloaded between banks, so the stored index is counted on here:
            // with firstStored 4, three banks take 4, 5 and 6.
            const BankInsert result = writeBankFromXml(firstStored + static_cast<int>(i), *documents[i], name);
            if (result == BankInsert::failed)
            {
                logError("Factory bank '%s' cannot be merged into '%s'; nothing merged, the version stays %d\n",
                         textOf(name), filePathText(file), userVersion);
                return false;
            }
            // An incomplete bank counts as merged; refusing it would hold back the version and all
            // other banks at each later merge.
            if (result == BankInsert::incomplete)
                logError("Factory bank '%s' was merged into '%s' without the presets it could not read\n",
                         textOf(name), filePathText(file));
        }
        return PresetStatements(connection).writeUserVersion(versionCode);
    });
    if (!merged)
        return -1;
    // Set after the commit, since a rollback would otherwise leave the cache ahead of the file.
    cachedUserVersion = versionCode;
    reload();
    const int count = static_cast<int>(documents.size());
    for (int index = firstIndex; index < firstIndex + count; ++index)
        announce(notify, [&](Listener& l) { l.bankInserted(*this, index); }, "pm_bi", {index});
    return count;
}

}  // namespace qz
