// The banks and presets of one preset database file: an in-memory index for
// fast reading, every change in one transaction that applies fully or not at
// all, listener calls and "pm_…" action messages after each change, and the
// banks and presets as XML exchange documents.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace qz {

class PresetManager : public juce::ActionBroadcaster
{
public:
    // Every operation has an empty body. Calls come on the thread that made
    // the change, while the manager's write lock is held.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void databaseOpened(PresetManager&) {}
        virtual void databaseClosed(PresetManager&) {}
        virtual void bankInserted(PresetManager&, int /*bank*/) {}
        virtual void bankDeleted(PresetManager&, int /*bank*/) {}
        virtual void bankEmptied(PresetManager&, int /*bank*/) {}
        // Its name or its allow condition set.
        virtual void bankChanged(PresetManager&, int /*bank*/) {}
        virtual void bankMoved(PresetManager&, int /*from*/, int /*to*/) {}
        virtual void presetInserted(PresetManager&, int /*bank*/, int /*preset*/) {}
        virtual void presetDeleted(PresetManager&, int /*bank*/, int /*preset*/) {}
        // Stored, cleared, or its name, content or flag set.
        virtual void presetChanged(PresetManager&, int /*bank*/, int /*preset*/) {}
        virtual void presetMoved(PresetManager&, int /*bank*/, int /*from*/, int /*to*/) {}
        virtual void banksAvailabilityChanged(PresetManager&) {}
    };

    // Decides from a bank's allow condition whether the bank may be used.
    class AllowConditionEvaluator
    {
    public:
        virtual ~AllowConditionEvaluator() = default;
        virtual bool isAllowed(const juce::String& condition) = 0;
    };

    // Brings exchange documents written by older software up to date.
    class FormatConverter
    {
    public:
        virtual ~FormatConverter() = default;
        // A new element, or null to refuse the document. The int is always 0.
        virtual juce::XmlElement* convertPreset(const juce::XmlElement& document, const juce::String& sourceName,
                                                int) = 0;
        // Extra file patterns for preset import, separated by ";".
        virtual juce::String getPresetFilePatterns() = 0;
        virtual juce::XmlElement* convertBank(const juce::XmlElement& document, const juce::String& sourceName) = 0;
        virtual juce::String getBankFilePatterns() = 0;
        virtual bool handlesPresets() = 0;
        virtual bool handlesBanks() = 0;
    };

    // Turns another product's preset content into this product's.
    class ProductConverter
    {
    public:
        virtual ~ProductConverter() = default;
        // A new block, or null to refuse the content.
        virtual juce::MemoryBlock* convert(const juce::MemoryBlock& content) = 0;
    };

    // Highest preset index a bank document may carry in a manager without
    // fixed slots: the gaps below it are filled with empty presets.
    static constexpr int kMaxDocumentPresetIndex = 4095;
    // Largest preset content taken from an exchange document, in bytes.
    static constexpr size_t kMaxDocumentContentBytes = 64 * 1024 * 1024;

    // Closed, nothing loaded. slotCount 0: banks hold any number of presets;
    // above 0: every bank has exactly that many slots.
    PresetManager(const juce::String& productName, int slotCount, const juce::File& file);
    // Closes the file with notification.
    ~PresetManager() override;
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // A new file with the three tables and user version 0. False when the file
    // cannot be opened or already holds the tables; a file that fails is left
    // as it was.
    static bool createDatabase(const juce::File& file);
    // Copies the open database into `destination` (created when missing).
    bool backupTo(const juce::File& destination);
    // Whether "SELECT column FROM table" prepares on the open file.
    bool columnExists(const juce::String& table, const juce::String& column);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Opens the file read-write or read-only (never creating it), adds the bank
    // columns older files lack and loads the index. A file SQLite can only
    // open for reading opens read-only. False, closed and silent on failure.
    bool open(bool writable, bool notify);
    // The index stays as it was; readers check isOpen first.
    void close(bool notify);
    bool isOpen() const;
    bool isWritable() const;
    const juce::String& getProductName() const { return productName; }
    const juce::File& getFile() const { return file; }

    // The version up to which factory banks were merged; -1 when closed or
    // unreadable.
    int getUserVersion();
    bool writeUserVersion(int version);

    // Takes ownership; null removes the evaluator. Availability is evaluated
    // again with notification.
    void setAllowConditionEvaluator(AllowConditionEvaluator* evaluator);

    // Readers. A closed manager, and a bank or preset number outside the
    // index, answer the value in brackets.
    int getNumBanks() const;                                    // [0]
    juce::String getBankName(int bank) const;                   // [empty]
    int getBankCreatedWith(int bank) const;                     // [-1]
    bool isBankAllowed(int bank) const;                         // [false]
    juce::String getBankAllowCondition(int bank) const;         // [empty]
    // With requireEmptyName a named bank is not empty.
    bool isBankEmpty(int bank, bool requireEmptyName) const;    // [true]
    int getNumPresets(int bank) const;                          // [0]
    bool isPresetSlotEmpty(int bank, int preset) const;         // [true]
    juce::String getPresetName(int bank, int preset) const;     // [empty]
    int getPresetFlag(int bank, int preset) const;              // [0]
    juce::int64 getPresetId(int bank, int preset) const;        // [-1]
    // Sets `out` to the content's size without clearing it and copies the
    // bytes in. False for an empty slot.
    bool getPresetContent(int bank, int preset, juce::MemoryBlock& out) const;   // [false]
    bool findPreset(juce::int64 presetId, int& bank, int& preset) const;        // [false]
    bool hasFixedSlots() const { return slotCount > 0; }
    int getNumFixedSlots() const { return slotCount; }

    // Changes. Each answers false without effect when the manager is closed
    // or read-only, a number is outside the index, or a statement fails (the
    // transaction is then rolled back and nothing is sent). With notify, the
    // listeners are called and then the action message is sent.
    bool insertBank(int index, const juce::String& name, const juce::String& allowCondition, bool notify);
    bool deleteBank(int bank, bool notify);
    bool moveBank(int from, int to, bool notify);
    bool emptyBank(int bank, bool notify);
    bool renameBank(int bank, const juce::String& name, bool notify);
    bool setBankAllowCondition(int bank, const juce::String& condition, bool notify);
    bool insertEmptyPreset(int bank, int index, bool notify);
    bool deletePreset(int bank, int preset, bool notify);
    bool clearPreset(int bank, int preset, bool notify);
    bool movePreset(int bank, int from, int to, bool notify);
    bool renamePreset(int bank, int preset, const juce::String& name, bool notify);
    bool setPresetContent(int bank, int preset, const juce::MemoryBlock& content, bool notify);
    // The content and the name in one transaction: both change or neither.
    bool setPresetContentAndName(int bank, int preset, const juce::MemoryBlock& content, const juce::String& name,
                                 bool notify);
    bool setPresetFlag(int bank, int preset, int flag, bool notify);

    // Exchange documents.
    void setFormatConverter(FormatConverter* converter);   // owned
    FormatConverter* getFormatConverter() const;
    void setProductConverter(const juce::String& productName, ProductConverter* converter);   // owned
    // Null when closed or the slot is empty. The caller owns the element.
    juce::XmlElement* createPresetXml(int bank, int preset, bool inlineXml);
    juce::XmlElement* createBankXml(int bank, bool inlineXml);
    // The document may be changed in place by the conversion steps.
    bool insertPresetFromXml(bool asNew, int bank, int index, juce::XmlElement& document,
                             const juce::String& sourceName, bool notify);
    bool insertBankFromXml(int index, juce::XmlElement& document, const juce::String& sourceName, bool notify);
    // Puts the document's bank in the place of bank `bank` in one transaction:
    // the new bank is written first and the old one deleted only once it is,
    // so a failed write leaves the old bank as it was. Listeners hear
    // bankDeleted and then bankInserted at that index.
    bool replaceBankFromXml(int bank, juce::XmlElement& document, const juce::String& sourceName, bool notify);
    // Copies the banks of `source` created after this file's user version, then
    // raises the user version to versionCode. All banks are copied or none:
    // the number copied, 0 when the file is already up to date, -1 when a
    // manager is closed or read-only, a version is unusable or a bank could
    // not be copied (logged; the user version stays).
    int mergeNewBanks(PresetManager& source, int versionCode, bool notify);

private:
    struct Bank
    {
        juce::String name;
        int createdWith = 0;
        juce::String allowCondition;
        bool allowed = true;
        juce::Array<juce::int64> presets;   // preset ids by preset index; 0: no row
        int storedIndex = 0;                // bankindex in the file
    };

    struct Preset
    {
        juce::String name;
        juce::int64 contentId = 0;   // 0: an empty slot
        int flag = 0;
        int storedIndex = 0;         // presetindex in the file
    };

    // A preset element read from a document.
    struct PresetData
    {
        juce::String name;
        int flag = 0;
        juce::MemoryBlock content;
    };

    struct BankData
    {
        juce::String name;
        int createdWith = 0;
        juce::String allowCondition;
    };

    // Outcome of writing one bank document.
    enum class BankInsert
    {
        failed,        // nothing written
        incomplete,    // the bank was written, some preset children skipped
        complete
    };

    bool canChange(const char* operation) const;
    bool validBank(int bank) const;
    bool validPreset(int bank, int preset) const;
    const Bank* bankAt(int bank) const;
    const Preset* presetAt(int bank, int preset) const;
    juce::int64 bankIdAt(int bank) const;
    // The stored index that position `position` of a list has: the stored
    // index of the row there, or one past the last row's at the end.
    int storedBankIndex(int position) const;
    int storedPresetIndex(const Bank& bank, int position) const;

    bool reload();
    void evaluateAvailability(bool notify);
    void send(const char* code, std::initializer_list<int> numbers);
    template <typename Call>
    void callListeners(Call&& call)
    {
        listeners.call(call);
    }
    // Runs the statements in one transaction: all of them apply or none.
    bool transact(const std::function<bool()>& statements);
    // With notify: the listeners, then the action message.
    template <typename Call>
    void announce(bool notify, Call&& call, const char* code, std::initializer_list<int> numbers)
    {
        if (!notify)
            return;
        callListeners(call);
        send(code, numbers);
    }

    // Statement steps; they run inside the caller's transaction.
    bool removePresetRows(juce::int64 bankId, const Bank& bank, int preset);
    bool storePresetRows(const Bank& bank, int preset, const juce::String& name, int flag,
                         const juce::MemoryBlock* content);

    bool insertPresetAt(int bank, int index, const juce::String& name, int flag, const juce::MemoryBlock* content,
                        bool reload, bool notify);
    bool storePreset(int bank, int preset, const juce::String& name, int flag, const juce::MemoryBlock* content,
                     bool reload, bool notify);
    bool removePreset(int bank, int preset, bool reload, bool notify);

    // False (logged) for a newer format or a foreign product without a
    // converter; `converter` is set for a foreign product, null for our own.
    bool checkVersionAndProduct(const juce::XmlElement& document, const char* what, ProductConverter*& converter);
    bool upgradePresetXml(juce::XmlElement& document, const juce::String& sourceName);
    bool upgradeBankXml(juce::XmlElement& document, const juce::String& sourceName);
    bool readPresetXml(juce::XmlElement& document, const juce::String& sourceName, PresetData& data);
    bool readBankXml(juce::XmlElement& document, const juce::String& sourceName, BankData& data);
    bool convertContent(ProductConverter& converter, juce::XmlElement& presetElement);
    juce::XmlElement* createPresetXmlLocked(int bank, int preset, bool inlineXml);
    // Writes the bank with the stored index `storedIndex` inside the caller's
    // transaction, shifting the banks from there on. No reload, no
    // notification.
    BankInsert writeBankFromXml(int storedIndex, juce::XmlElement& document, const juce::String& sourceName);

    const juce::String productName;
    const int slotCount;
    const juce::File file;
    sqlite3* connection = nullptr;
    bool writable = false;
    int cachedUserVersion = -1;
    std::map<juce::int64, Bank> banks;
    std::map<juce::int64, Preset> presets;
    juce::Array<juce::int64> bankOrder;
    mutable juce::ReadWriteLock lock;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::unique_ptr<FormatConverter> formatConverter;
    std::map<juce::String, std::unique_ptr<ProductConverter>> productConverters;
    std::unique_ptr<AllowConditionEvaluator> evaluator;
};

}  // namespace qz
