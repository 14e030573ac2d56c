/*
 * Keeps banks of presets in an SQLite file together with an index of them in memory, guarded by
 * one read-write lock. Bank and preset readers answer from the index and go to the file for
 * contents alone. A change tests that the file is writable, turns list positions into the indexes
 * stored in the rows, runs its statements in one transaction, then reloads the index and announces
 * the result. Pointers into the index therefore end with the reload. A slot count above 0 gives
 * each bank that many fixed places; 0 lets its list grow and shrink.
 */
#include "effects/runtime/PresetManager.h"

#include "foundation/Log.h"
#include "effects/runtime/PresetDatabase.h"

#include <sqlite3.h>

#include <limits>

namespace qz {
namespace {

// Entry of a fixed-slot list whose slot has no row in the file.
constexpr juce::int64 kNoRow = std::numeric_limits<juce::int64>::min();

bool refuseBank(const juce::File& file, const char* operation, int bank)
{
    logError("Preset database '%s': %s refused, there is no bank %d\n", filePathText(file), operation, bank);
    return false;
}

bool refusePreset(const juce::File& file, const char* operation, int bank, int preset)
{
    logError("Preset database '%s': %s refused, there is no preset %d in bank %d\n", filePathText(file), operation,
             preset, bank);
    return false;
}

}  // namespace

// A negative slot count becomes 0, which stands for lists of variable length. The file is not
// opened here; until open() succeeds, readers give their empty answers and changes are refused.
PresetManager::PresetManager(const juce::String& productName, int slotCount, const juce::File& file)
    : productName(productName), slotCount(std::max(0, slotCount)), file(file)
{
}

// The listeners hear of the closing while the evaluator and the format converter still exist; the
// product converters are gone by then.
PresetManager::~PresetManager()
{
    productConverters.clear();
    close(true);
    evaluator.reset();
    formatConverter.reset();
}

// ---------------------------------------------------------------------------
// The file

bool PresetManager::createDatabase(const juce::File& file)
{
    sqlite3* db = nullptr;
    const int openCode = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails. It carries the error message and has
    // to be closed as well; closing a null handle does nothing.
    if (openCode != SQLITE_OK)
    {
        logError("Cannot create the preset database '%s': %s (%d)\n", filePathText(file),
                 db != nullptr ? sqlite3_errmsg(db) : "out of memory", openCode);
        sqlite3_close(db);
        return false;
    }
    // The version and the tables go in together: a file that already holds
    // the tables keeps its user version.
    const char* const statements[] = {"PRAGMA user_version = 0", kCreateBanksTable, kCreatePresetContentsTable,
                                      kCreatePresetsTable};
    bool ok = sqlite3_exec(db, "PRAGMA foreign_keys = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        // The inner block ends the transaction object before the connection closes. When a
        // statement fails, end() is not reached and the destructor rolls back what the earlier
        // statements did, the user version included.
        _ScopedTransaction transaction(db);
        ok = ok && transaction.isActive();
        for (const char* sql : statements)
        {
            if (!ok)
                break;
            if (const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); code != SQLITE_OK)
            {
                logError("Cannot create the preset database '%s': \"%s\" failed: %s (%d)\n", filePathText(file), sql,
                         sqlite3_errmsg(db), code);
                ok = false;
            }
        }
        ok = ok && transaction.end();
    }
    sqlite3_close(db);
    return ok;
}

// The read lock keeps changes out during the copy while other readers go on. The destination is
// created when missing, and a database already in it is overwritten.
bool PresetManager::backupTo(const juce::File& destination)
{
    const juce::ScopedReadLock guard(lock);
    if (connection == nullptr)
        return false;
    sqlite3* target = nullptr;
    if (const int code = sqlite3_open(destination.getFullPathName().toRawUTF8(), &target); code != SQLITE_OK)
    {
        logError("Cannot open '%s' for a preset database backup: %s (%d)\n", filePathText(destination),
                 target != nullptr ? sqlite3_errmsg(target) : "out of memory", code);
        sqlite3_close(target);
        return false;
    }
    if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", connection, "main"))
    {
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    // The backup calls, a failed init included, leave their error in the destination connection,
    // so one test covers them. It has to come before the close, which ends the handle.
    const int code = sqlite3_errcode(target);
    if (code != SQLITE_OK)
        logError("Backup of '%s' to '%s' failed: %s (%d)\n", filePathText(file), filePathText(destination),
                 sqlite3_errmsg(target), code);
    sqlite3_close(target);
    return code == SQLITE_OK;
}

bool PresetManager::columnExists(const juce::String& table, const juce::String& column)
{
    const juce::ScopedReadLock guard(lock);
    return connection != nullptr && PresetStatements(connection).columnExists(table, column);
}

void PresetManager::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void PresetManager::removeListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.remove(listener);
}

// Opening again closes the former connection first, without an announcement. On false the manager
// is left closed, whatever was open before.
bool PresetManager::open(bool asWritable, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (connection != nullptr)
        close(false);

    // Neither mode includes SQLITE_OPEN_CREATE, so a missing file fails here instead of becoming
    // an empty database; createDatabase makes new ones.
    const int flags = asWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (const int code = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &connection, flags, nullptr);
        code != SQLITE_OK)
    {
        logError("Cannot open the preset database '%s': %s (%d)\n", filePathText(file),
                 connection != nullptr ? sqlite3_errmsg(connection) : "out of memory", code);
        close(false);
        return false;
    }
    const PresetStatements sql(connection);
    // SQLite reads the file at the first statement and not on opening, so a file that is no
    // database shows up here.
    cachedUserVersion = sql.readUserVersion();
    if (cachedUserVersion < 0)
    {
        logError("The preset database '%s' has no readable user version\n", filePathText(file));
        close(false);
        return false;
    }
    // Older files lack the two newer bank columns; on a read-only file the
    // ALTER fails and the banks then cannot be read.
    if (!sql.columnExists("banks", "created_with_version_code"))
        sql.addVersionColumn();
    if (!sql.columnExists("banks", "allow_condition"))
        sql.addConditionColumn();
    sql.foreignKeysOn();

    writable = asWritable;
    // SQLite falls back to read-only when the file is write-protected, even if writing was asked
    // for. open() still succeeds then, so a caller that means to write has to ask isWritable().
    if (writable && sqlite3_db_readonly(connection, "main") == 1)
    {
        logError("The preset database '%s' can only be read; opened read-only\n", filePathText(file));
        writable = false;
    }
    if (!reload())
    {
        close(false);
        return false;
    }
    announce(notify, [this](Listener& l) { l.databaseOpened(*this); }, "pm_do", {});
    return true;
}

// open() calls this with the write lock held, which the lock permits to the same thread. The index
// stays in memory, but bankAt and the readers test the connection first, so none of it shows while
// the file is closed. The closing is announced even when no file was open.
void PresetManager::close(bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    writable = false;
    if (connection != nullptr)
    {
        sqlite3_close(connection);
        connection = nullptr;
    }
    announce(notify, [this](Listener& l) { l.databaseClosed(*this); }, "pm_dc", {});
}

bool PresetManager::isOpen() const
{
    const juce::ScopedReadLock guard(lock);
    return connection != nullptr;
}

bool PresetManager::isWritable() const
{
    const juce::ScopedReadLock guard(lock);
    return connection != nullptr && writable;
}

// Takes the write lock although it reads, because it may fill the cache. -1 stands for a closed
// file or an unreadable version; while it is cached, the next call asks the file again.
int PresetManager::getUserVersion()
{
    const juce::ScopedWriteLock guard(lock);
    if (connection == nullptr)
        return -1;
    if (cachedUserVersion < 0)
        cachedUserVersion = PresetStatements(connection).readUserVersion();
    return cachedUserVersion;
}

bool PresetManager::writeUserVersion(int version)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("writeUserVersion"))
        return false;
    if (!PresetStatements(connection).writeUserVersion(version))
        return false;
    cachedUserVersion = version;
    return true;
}

// The manager takes ownership. Null removes the evaluator, and every bank is then allowed.
// Listeners are told once if the answer for any bank changed.
void PresetManager::setAllowConditionEvaluator(AllowConditionEvaluator* newEvaluator)
{
    const juce::ScopedWriteLock guard(lock);
    evaluator.reset(newEvaluator);
    evaluateAvailability(true);
}

// ---------------------------------------------------------------------------
// The index

bool PresetManager::reload()
{
    // The caller holds the write lock and has an open connection. The banks are read first, with
    // lists sized for their presets; the presets are then put into these lists, and the result
    // replaces the index.
    const PresetStatements sql(connection);
    const auto fail = [this] {
        logError("Cannot read the banks and presets of '%s'; the index stays as it was\n", filePathText(file));
        return false;
    };
    int bankCount = 0;
    std::vector<PresetStatements::BankRow> bankRows;
    if (!sql.countBanks(bankCount) || !sql.readBanks(bankRows))
        return fail();

    // Built aside: a reload that fails leaves the index as it was.
    std::map<juce::int64, Bank> newBanks;
    std::map<juce::int64, Preset> newPresets;
    // Maps a stored index to a bank id. Three rows with the indexes 0, 2 and 2 give three places:
    // the second claim on 2 is skipped, place 1 stays free and is dropped below. The banks end at
    // positions 0 and 1 with the stored indexes 0 and 2.
    std::vector<juce::int64> order(static_cast<size_t>(std::max(0, bankCount)), kNoRow);
    int skipped = 0;
    for (const auto& row : bankRows)
    {
        if (row.index < 0 || row.index >= bankCount || order[static_cast<size_t>(row.index)] != kNoRow
            || row.bankId == kNoRow)
        {
            logError("Preset database '%s': bank %lld ('%s') has the index %d, outside 0..%d or taken; skipped\n",
                     filePathText(file), static_cast<long long>(row.bankId), row.name.toRawUTF8(), row.index,
                     bankCount - 1);
            ++skipped;
            continue;
        }
        // With fixed slots the list has slotCount places even if rows are missing; otherwise it
        // has as many as the bank has rows, which indexes without gaps or duplicates fill exactly.
        int presetCount = slotCount;
        if (slotCount == 0 && !sql.countPresets(row.bankId, presetCount))
            return fail();
        Bank bank;
        bank.name = row.name;
        bank.createdWith = row.createdWith;
        bank.allowCondition = row.allowCondition;
        bank.storedIndex = row.index;
        bank.presets.insertMultiple(0, kNoRow, std::max(0, presetCount));
        newBanks.emplace(row.bankId, std::move(bank));
        order[static_cast<size_t>(row.index)] = row.bankId;
    }

    std::vector<PresetStatements::PresetRow> presetRows;
    if (!sql.readPresets(presetRows))
        return fail();
    for (auto& row : presetRows)
    {
        // A preset whose bank was skipped or does not exist finds no list and is skipped as well.
        const auto owner = newBanks.find(row.bankId);
        auto* list = owner != newBanks.end() ? &owner->second.presets : nullptr;
        if (list == nullptr || row.index < 0 || row.index >= list->size() || (*list)[row.index] != kNoRow
            || row.presetId == kNoRow)
        {
            logError("Preset database '%s': preset %lld ('%s') of bank %lld at index %d has no place; skipped\n",
                     filePathText(file), static_cast<long long>(row.presetId), row.name.toRawUTF8(),
                     static_cast<long long>(row.bankId), row.index);
            ++skipped;
            continue;
        }
        Preset preset;
        preset.contentId = row.contentId;
        // An empty slot has no name and no flag, whatever the row says.
        preset.name = row.contentId != 0 ? row.name : juce::String();
        preset.flag = row.contentId != 0 ? row.flag : 0;
        preset.storedIndex = row.index;
        newPresets.emplace(row.presetId, std::move(preset));
        list->set(row.index, row.presetId);
    }

    // Close the gaps that skipped rows left; fixed slots keep their places.
    banks = std::move(newBanks);
    // Pointers that bankAt and presetAt gave out before this point are dangling from here on.
    presets = std::move(newPresets);
    bankOrder.clearQuick();
    for (const juce::int64 id : order)
        if (id != kNoRow)
            bankOrder.add(id);
    // In fixed-slot banks the kNoRow entries remain, because a slot's position is its number;
    // presetAt finds no preset for them.
    if (slotCount == 0)
        for (auto& [id, bank] : banks)
            bank.presets.removeAllInstancesOf(kNoRow);
    if (skipped > 0)
        logError("Preset database '%s': %d rows skipped\n", filePathText(file), skipped);

    evaluateAvailability(true);
    return true;
}

// The conditions of all banks are settled before the listeners are called, and one call covers
// however many banks changed.
void PresetManager::evaluateAvailability(bool notify)
{
    bool changed = false;
    for (auto& [id, bank] : banks)   // ascending bank id
    {
        const bool allowed = evaluator == nullptr || evaluator->isAllowed(bank.allowCondition);
        changed = changed || allowed != bank.allowed;
        bank.allowed = allowed;
    }
    if (changed && notify)
        callListeners([this](Listener& l) { l.banksAvailabilityChanged(*this); });
}

// The numbers follow the code after semicolons: moving preset 0 to 3 in bank 2 gives
// "pm_pm;2;0;3".
void PresetManager::send(const char* code, std::initializer_list<int> numbers)
{
    juce::String message(code);
    for (const int number : numbers)
        message << ";" << number;
    sendActionMessage(message);
}

// The chain stops at the first false. An owned transaction that is not ended rolls back when it
// goes out of scope, so the file keeps nothing of a failed change; a joined one leaves that to its
// owner. The index is not touched here, so callers reload after true.
bool PresetManager::transact(const std::function<bool()>& statements)
{
    _ScopedTransaction transaction(connection);
    return transaction.isActive() && statements() && transaction.end();
}

// Called under the write lock, so that the connection cannot go away between this test and the
// statements that follow.
bool PresetManager::canChange(const char* operation) const
{
    if (connection == nullptr || !writable)
    {
        logError("Preset database '%s': %s refused, the file is %s\n", filePathText(file), operation,
                 connection == nullptr ? "closed" : "read-only");
        return false;
    }
    return true;
}

bool PresetManager::validBank(int bank) const
{
    return bank >= 0 && bank < bankOrder.size();
}

// Tests the place and not the row: a fixed slot without a row is valid here, while presetAt gives
// null for it.
bool PresetManager::validPreset(int bank, int preset) const
{
    const Bank* b = bankAt(bank);
    return b != nullptr && preset >= 0 && preset < b->presets.size();
}

// The pointer leads into the banks map and holds until the next reload, so the caller must keep
// the lock while using it. A closed file gives null too.
const PresetManager::Bank* PresetManager::bankAt(int bank) const
{
    if (connection == nullptr || !validBank(bank))
        return nullptr;
    const auto found = banks.find(bankOrder[bank]);
    return found != banks.end() ? &found->second : nullptr;
}

// A kNoRow entry has no match in presets, so a slot without a row gives null like a position
// outside the list. The pointer lives as long as one from bankAt.
const PresetManager::Preset* PresetManager::presetAt(int bank, int preset) const
{
    const Bank* b = bankAt(bank);
    if (b == nullptr || preset < 0 || preset >= b->presets.size())
        return nullptr;
    const auto found = presets.find(b->presets[preset]);
    return found != presets.end() ? &found->second : nullptr;
}

// Makes no range test: the position must have passed validBank or bankAt, since the array answers
// an invalid one with 0, which would look like an id.
juce::int64 PresetManager::bankIdAt(int bank) const
{
    return bankOrder[bank];
}

// Turns a list position into the index stored in the file; the two differ after skipped rows. With
// stored indexes 0 and 2, position 1 gives 2, and position 2, the end of the list, gives 3.
// Without banks the answer is 0. The position must not be negative.
int PresetManager::storedBankIndex(int position) const
{
    if (position < bankOrder.size())
        return banks.at(bankOrder[position]).storedIndex;
    return bankOrder.isEmpty() ? 0 : banks.at(bankOrder.getLast()).storedIndex + 1;
}

int PresetManager::storedPresetIndex(const Bank& bank, int position) const
{
    if (slotCount > 0)
        return position;   // a slot's place is its number
    if (position < bank.presets.size())
        return presets.at(bank.presets[position]).storedIndex;
    return bank.presets.isEmpty() ? 0 : presets.at(bank.presets.getLast()).storedIndex + 1;
}

// ---------------------------------------------------------------------------
// Readers

int PresetManager::getNumBanks() const
{
    const juce::ScopedReadLock guard(lock);
    return connection != nullptr ? bankOrder.size() : 0;
}

juce::String PresetManager::getBankName(int bank) const
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    return b != nullptr ? b->name : juce::String();
}

int PresetManager::getBankCreatedWith(int bank) const
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    return b != nullptr ? b->createdWith : -1;
}

bool PresetManager::isBankAllowed(int bank) const
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    return b != nullptr && b->allowed;
}

juce::String PresetManager::getBankAllowCondition(int bank) const
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    return b != nullptr ? b->allowCondition : juce::String();
}

bool PresetManager::isBankEmpty(int bank, bool requireEmptyName) const
{
    // A bank that does not exist counts as empty. Without fixed slots even a preset without
    // content makes the bank non-empty; with them a bank is empty when no slot has content.
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return true;
    if (requireEmptyName && b->name.isNotEmpty())
        return false;
    if (slotCount == 0)
        return b->presets.isEmpty();
    for (int i = 0; i < b->presets.size(); ++i)
        if (const auto found = presets.find(b->presets[i]); found != presets.end() && found->second.contentId != 0)
            return false;
    return true;
}

int PresetManager::getNumPresets(int bank) const
{
    const juce::ScopedReadLock guard(lock);
    const Bank* b = bankAt(bank);
    return b != nullptr ? b->presets.size() : 0;
}

bool PresetManager::isPresetSlotEmpty(int bank, int preset) const
{
    const juce::ScopedReadLock guard(lock);
    const Preset* p = presetAt(bank, preset);
    return p == nullptr || p->contentId == 0;
}

juce::String PresetManager::getPresetName(int bank, int preset) const
{
    const juce::ScopedReadLock guard(lock);
    const Preset* p = presetAt(bank, preset);
    return p != nullptr ? p->name : juce::String();
}

int PresetManager::getPresetFlag(int bank, int preset) const
{
    const juce::ScopedReadLock guard(lock);
    const Preset* p = presetAt(bank, preset);
    return p != nullptr ? p->flag : 0;
}

// The row id survives moves and renames, unlike the position, and findPreset turns it back into
// one. A slot without a row gives -1.
juce::int64 PresetManager::getPresetId(int bank, int preset) const
{
    const juce::ScopedReadLock guard(lock);
    return presetAt(bank, preset) != nullptr ? bankAt(bank)->presets[preset] : -1;
}

// Contents are not held in the index but read from the file, and the read lock keeps the
// connection open meanwhile. An empty slot answers false and leaves the output block as it was.
bool PresetManager::getPresetContent(int bank, int preset, juce::MemoryBlock& out) const
{
    const juce::ScopedReadLock guard(lock);
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr || p->contentId == 0)
        return false;
    return PresetStatements(connection).readContent(p->contentId, out);
}

bool PresetManager::findPreset(juce::int64 presetId, int& bank, int& preset) const
{
    const juce::ScopedReadLock guard(lock);
    if (connection == nullptr)
        return false;
    for (int b = 0; b < bankOrder.size(); ++b)
    {
        const auto& list = banks.at(bankOrder[b]).presets;
        // kNoRow is excluded because it would match the first fixed slot without a row. The
        // outputs are written on success alone.
        if (const int found = list.indexOf(presetId); found >= 0 && presetId != kNoRow)
        {
            bank = b;
            preset = found;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Changes

bool PresetManager::insertBank(int index, const juce::String& name, const juce::String& allowCondition, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("insertBank"))
        return false;
    if (index < 0 || index > bankOrder.size())
        index = bankOrder.size();
    const PresetStatements sql(connection);
    const int stored = storedBankIndex(index);
    const bool written = transact([&] {
        juce::int64 bankId = 0;
        // With banks stored at 0, 1 and 2, an insertion at 1 first moves 1 and 2 to 2 and 3, then
        // writes the new row at 1.
        bool ok = sql.shiftBankIndexes(true, {stored, true, -1, true})
                  && sql.insertBank(stored, name, kPresetManagerVersionCode, allowCondition, bankId);
        // Fixed slots get their empty rows at once, since later changes address a slot by its row
        // id.
        for (int i = 0; ok && i < slotCount; ++i)
        {
            juce::int64 presetId = 0;
            ok = sql.insertPreset(bankId, i, {}, 0, 0, presetId);
        }
        return ok;
    });
    if (!written)
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankInserted(*this, index); }, "pm_bi", {index});
    return true;
}

bool PresetManager::deleteBank(int bank, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("deleteBank"))
        return false;
    if (!validBank(bank))
        return refuseBank(file, "deleteBank", bank);
    const PresetStatements sql(connection);
    const juce::int64 bankId = bankIdAt(bank);
    const int stored = storedBankIndex(bank);
    if (!transact([&] {
            // The contents go first, because they are found through the preset rows deleted next;
            // the deferred foreign keys allow this until the commit. Then the gap closes: deleting
            // stored index 1 of 0 to 3 turns 2 and 3 into 1 and 2.
            return sql.deleteContentsOfBank(bankId) && sql.deletePresetsOfBank(bankId) && sql.deleteBank(bankId)
                   && sql.shiftBankIndexes(false, {stored, false, -1, true});
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankDeleted(*this, bank); }, "pm_bd", {bank});
    return true;
}

bool PresetManager::moveBank(int from, int to, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("moveBank"))
        return false;
    if (from == to)
        return false;
    if (!validBank(from) || !validBank(to))
        return refuseBank(file, "moveBank", validBank(from) ? to : from);
    const PresetStatements sql(connection);
    const int storedFrom = storedBankIndex(from);
    const int storedTo = storedBankIndex(to);
    // The banks between the two places move by one to fill the place that becomes free. From 3 to
    // 1, the indexes 1 and 2 become 2 and 3; from 1 to 3, the indexes 2 and 3 become 1 and 2. The
    // range leaves out the moved bank.
    const auto range = to < from ? PresetStatements::Range{storedTo, true, storedFrom, false}
                                 : PresetStatements::Range{storedFrom, false, storedTo, true};
    // After the shift two rows share an index until the moved one gets its own. The table allows
    // this, having no unique constraint on bankindex.
    if (!transact([&] { return sql.shiftBankIndexes(to < from, range) && sql.setBankIndex(bankIdAt(from), storedTo); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankMoved(*this, from, to); }, "pm_bm", {from, to});
    return true;
}

bool PresetManager::emptyBank(int bank, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("emptyBank"))
        return false;
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return refuseBank(file, "emptyBank", bank);
    const auto filled = [&](int slot) {
        const auto found = presets.find(b->presets[slot]);
        return found != presets.end() && found->second.contentId != 0;
    };
    // Without fixed slots every preset goes; with them every filled slot is
    // cleared. Nothing to do answers false.
    bool anything = slotCount == 0 && !b->presets.isEmpty();
    for (int i = 0; slotCount > 0 && !anything && i < b->presets.size(); ++i)
        anything = filled(i);
    if (!anything)
        return false;
    if (!transact([&] {
            // Goes from the last to the first: a removal shifts the rows after it, so those still
            // to come keep the stored indexes held in memory. The index is unchanged until the
            // reload, which keeps b valid throughout.
            for (int i = b->presets.size(); --i >= 0;)
            {
                if (slotCount == 0 ? !removePresetRows(bankIdAt(bank), *b, i)
                                   : filled(i) && !storePresetRows(*b, i, {}, 0, nullptr))
                    return false;
            }
            return true;
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankEmptied(*this, bank); }, "pm_be", {bank});
    return true;
}

bool PresetManager::renameBank(int bank, const juce::String& name, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("renameBank"))
        return false;
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return refuseBank(file, "renameBank", bank);
    // An unchanged name counts as done: true, without writing or announcing.
    if (b->name == name)
        return true;
    if (!transact([&] { return PresetStatements(connection).setBankName(bankIdAt(bank), name); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankChanged(*this, bank); }, "pm_bh", {bank});
    return true;
}

bool PresetManager::setBankAllowCondition(int bank, const juce::String& condition, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("setBankAllowCondition"))
        return false;
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return refuseBank(file, "setBankAllowCondition", bank);
    if (b->allowCondition == condition)
        return true;
    if (!transact([&] { return PresetStatements(connection).setBankAllowCondition(bankIdAt(bank), condition); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.bankChanged(*this, bank); }, "pm_bh", {bank});
    return true;
}

bool PresetManager::insertEmptyPreset(int bank, int index, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("insertEmptyPreset"))
        return false;
    // Fixed slots refuse this, as an insertion would push the presets behind it into other slots.
    if (slotCount > 0)
        return false;
    return insertPresetAt(bank, index, {}, 0, nullptr, true, notify);
}

bool PresetManager::deletePreset(int bank, int preset, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("deletePreset"))
        return false;
    if (slotCount > 0)
        return false;
    return removePreset(bank, preset, true, notify);
}

bool PresetManager::clearPreset(int bank, int preset, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("clearPreset"))
        return false;
    const Preset* p = presetAt(bank, preset);
    // A fixed slot without a row has nothing to clear and answers true; a position outside the
    // list is refused.
    if (p == nullptr)
        return validPreset(bank, preset) || refusePreset(file, "clearPreset", bank, preset);
    if (p->contentId == 0)
        return true;
    if (!transact([&] { return storePresetRows(*bankAt(bank), preset, {}, 0, nullptr); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

bool PresetManager::movePreset(int bank, int from, int to, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("movePreset"))
        return false;
    if (from == to)
        return false;
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return refuseBank(file, "movePreset", bank);
    // The moved preset needs a row, whose id receives the new index. The target just has to be a
    // place, so a fixed slot without a row will do.
    if (presetAt(bank, from) == nullptr || !validPreset(bank, to))
        return refusePreset(file, "movePreset", bank, presetAt(bank, from) == nullptr ? from : to);
    const PresetStatements sql(connection);
    const int storedFrom = storedPresetIndex(*b, from);
    const int storedTo = storedPresetIndex(*b, to);
    const auto range = to < from ? PresetStatements::Range{storedTo, true, storedFrom, false}
                                 : PresetStatements::Range{storedFrom, false, storedTo, true};
    // The row is addressed by its id because after the shift a neighbour has its old index: moving
    // 3 to 1 puts the preset from 2 at 3.
    if (!transact([&] {
            return sql.shiftPresetIndexes(bankIdAt(bank), to < from, range)
                   && sql.setPresetIndex(b->presets[from], storedTo);
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetMoved(*this, bank, from, to); }, "pm_pm", {bank, from, to});
    return true;
}

bool PresetManager::renamePreset(int bank, int preset, const juce::String& name, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("renamePreset"))
        return false;
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr)
        return refusePreset(file, "renamePreset", bank, preset);
    // An empty slot has no name to change; reload() would blank it again.
    if (p->contentId == 0)
        return false;
    if (p->name == name)
        return true;
    if (!transact([&] { return PresetStatements(connection).setPresetName(bankAt(bank)->presets[preset], name); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

bool PresetManager::setPresetContent(int bank, int preset, const juce::MemoryBlock& content, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("setPresetContent"))
        return false;
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr)
        return refusePreset(file, "setPresetContent", bank, preset);
    const PresetStatements sql(connection);
    const juce::int64 presetId = bankAt(bank)->presets[preset];
    const juce::int64 oldContent = p->contentId;
    // The new content is written and linked before the old one goes, so the preset row refers to
    // an existing content row after each statement. The name is not written: an empty slot filled
    // this way shows the name its row has in the file.
    if (!transact([&] {
            juce::int64 contentId = 0;
            return sql.insertContent(content, contentId) && sql.setPresetContentId(presetId, contentId)
                   && (oldContent <= 0 || sql.deleteContent(oldContent));
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

bool PresetManager::setPresetContentAndName(int bank, int preset, const juce::MemoryBlock& content,
                                            const juce::String& name, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("setPresetContentAndName"))
        return false;
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr)
        return refusePreset(file, "setPresetContentAndName", bank, preset);
    const PresetStatements sql(connection);
    const juce::int64 presetId = bankAt(bank)->presets[preset];
    const juce::int64 oldContent = p->contentId;
    // Content and name change in one transaction with a single announcement, so that listeners do
    // not meet the new content under the old name.
    if (!transact([&] {
            juce::int64 contentId = 0;
            return sql.insertContent(content, contentId) && sql.setPresetContentId(presetId, contentId)
                   && (oldContent <= 0 || sql.deleteContent(oldContent)) && sql.setPresetName(presetId, name);
        }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

bool PresetManager::setPresetFlag(int bank, int preset, int flag, bool notify)
{
    const juce::ScopedWriteLock guard(lock);
    if (!canChange("setPresetFlag"))
        return false;
    const Preset* p = presetAt(bank, preset);
    if (p == nullptr)
        return refusePreset(file, "setPresetFlag", bank, preset);
    // reload() gives an empty slot the flag 0 whatever its row says, so setting one would not
    // show.
    if (p->contentId == 0)
        return false;
    if (p->flag == flag)
        return true;
    if (!transact([&] { return PresetStatements(connection).setPresetFlag(bankAt(bank)->presets[preset], flag); }))
        return false;
    reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

// ---------------------------------------------------------------------------
// Steps shared by the changes and the exchange documents

bool PresetManager::removePresetRows(juce::int64 bankId, const Bank& bank, int preset)
{
    // Runs in the caller's transaction, and the caller has made sure that the row exists, as
    // presets.at would throw without it. The shift closes the gap: removing stored index 1 of 0 to
    // 3 turns 2 and 3 into 1 and 2.
    const PresetStatements sql(connection);
    const juce::int64 presetId = bank.presets[preset];
    const Preset& p = presets.at(presetId);
    return (p.contentId <= 0 || sql.deleteContent(p.contentId)) && sql.deletePreset(presetId)
           && sql.shiftPresetIndexes(bankId, false, {p.storedIndex, false, -1, true});
}

bool PresetManager::storePresetRows(const Bank& bank, int preset, const juce::String& name, int flag,
                                    const juce::MemoryBlock* content)
{
    const PresetStatements sql(connection);
    const juce::int64 presetId = bank.presets[preset];
    const Preset& p = presets.at(presetId);
    // The old content can go while the preset row still names it, because the foreign key is
    // checked at the commit; by then the row has a new content id or NULL.
    if (p.contentId > 0 && !sql.deleteContent(p.contentId))
        return false;
    // Null content clears the slot and ignores the name and flag passed in. A block of 0 bytes is
    // not null: it gets a content row, and the slot counts as filled.
    if (content == nullptr)
        return sql.setPresetName(presetId, {}) && sql.setPresetFlag(presetId, 0)
               && sql.setPresetContentId(presetId, -1);
    juce::int64 contentId = 0;
    return sql.insertContent(*content, contentId) && sql.setPresetContentId(presetId, contentId)
           && sql.setPresetName(presetId, name) && sql.setPresetFlag(presetId, flag);
}

bool PresetManager::insertPresetAt(int bank, int index, const juce::String& name, int flag,
                                   const juce::MemoryBlock* content, bool reloadAfter, bool notify)
{
    // The caller holds the write lock and has passed canChange.
    const Bank* b = bankAt(bank);
    if (b == nullptr)
        return refuseBank(file, "insertPresetAt", bank);
    if (slotCount > 0)
    {
        logError("Preset database '%s': no preset can be inserted between fixed slots\n", filePathText(file));
        return false;
    }
    if (index < 0 || index > b->presets.size())
        index = b->presets.size();
    const PresetStatements sql(connection);
    const juce::int64 bankId = bankIdAt(bank);
    const int stored = storedPresetIndex(*b, index);
    if (!transact([&] {
            juce::int64 contentId = 0;
            juce::int64 presetId = 0;
            // Null content leaves contentId at 0, which insertPreset writes as NULL: an empty
            // preset.
            return sql.shiftPresetIndexes(bankId, true, {stored, true, -1, true})
                   && (content == nullptr || sql.insertContent(*content, contentId))
                   && sql.insertPreset(bankId, stored, name, flag, contentId, presetId);
        }))
        return false;
    // Without the reload the index still describes the file before the insertion, so its positions
    // and stored indexes are out of date until the caller reloads.
    if (reloadAfter)
        reload();
    announce(notify, [&](Listener& l) { l.presetInserted(*this, bank, index); }, "pm_pi", {bank, index});
    return true;
}

bool PresetManager::storePreset(int bank, int preset, const juce::String& name, int flag,
                                const juce::MemoryBlock* content, bool reloadAfter, bool notify)
{
    // validPreset would not do here: the row is updated by its id, so a fixed slot without one has
    // to be refused.
    if (presetAt(bank, preset) == nullptr)
        return refusePreset(file, "storePreset", bank, preset);
    if (!transact([&] { return storePresetRows(*bankAt(bank), preset, name, flag, content); }))
        return false;
    if (reloadAfter)
        reload();
    announce(notify, [&](Listener& l) { l.presetChanged(*this, bank, preset); }, "pm_ph", {bank, preset});
    return true;
}

bool PresetManager::removePreset(int bank, int preset, bool reloadAfter, bool notify)
{
    if (presetAt(bank, preset) == nullptr)
        return refusePreset(file, "removePreset", bank, preset);
    if (!transact([&] { return removePresetRows(bankIdAt(bank), *bankAt(bank), preset); }))
        return false;
    if (reloadAfter)
        reload();
    // The number announced is the place the preset had; after the reload its follower, if there is
    // one, stands there.
    announce(notify, [&](Listener& l) { l.presetDeleted(*this, bank, preset); }, "pm_pd", {bank, preset});
    return true;
}

}  // namespace qz
