// The printer's memory in KolvEmu.db: SQLite in WAL mode with synchronous=FULL, so that a committed
// call survives a crash or a power cut. Every library call is one transaction (Begin, Load, the
// command, Save, Commit) taken with a write lock, so that two processes on one folder wait for each
// other and each sees what the other committed. The fiscal memory and the journal's documents and lines
// are rows appended, never rewritten; of the journal only the document still open is read back, so a
// call costs the same whatever the journal's size.
#pragma once

#include "printer/emulator/Files.h"
#include "printer/emulator/State.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace kolv {

// A failure of the database. `damaged`: its content cannot be trusted (not ours, corrupt, a value out
// of range); otherwise it could not be reached (permissions, a lock held too long, no space).
struct StoreError {
    bool damaged = false;
    std::string reason;
};

class Store {
public:
    // Opens the database, creating it when there is no file at all (created under a temporary name and
    // renamed into place once complete). An existing file must be a printer database that passes
    // `PRAGMA quick_check`.
    static std::variant<std::unique_ptr<Store>, StoreError> Open(const fs::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The transaction of one call; Begin waits while another process holds it. Throw StoreError.
    void Begin();
    void Commit();
    void Rollback() noexcept;

    // Inside a transaction. False when nothing is stored yet (a new database).
    bool HasState();
    // The state, with of the journal only the open document (without the lines it has). Throws StoreError
    // (damaged) when a value is out of its range.
    PrinterState Load();
    // Writes what changed since Load (or Replace): changed entries, new fiscal records, new documents
    // and lines.
    void Save(const PrinterState& state);
    // Replaces everything with `state`, its whole journal included.
    void Replace(const PrinterState& state);
    // Every document of the journal, in order.
    std::vector<JournalDocument> Journal();

private:
    explicit Store(sqlite3* db) : db_(db) {}
    void Exec(const char* sql);
    void InsertDocument(const JournalDocument& d);
    // lines[from..] stored after the `stored` lines the document has.
    void InsertLines(int64_t document, const std::vector<std::string>& lines, size_t from, size_t stored);
    [[noreturn]] void Fail(int rc, const char* what);

    sqlite3* db_;
    std::map<std::pair<std::string, std::string>, std::string> entries_; // as last loaded or saved
    size_t fiscalRecords_ = 0;
    // The documents of the state's journal already stored (the open one when loaded), and of the last
    // of them its row, the lines it has on disk and how many of those are in memory.
    size_t storedDocuments_ = 0;
    int64_t tailDocument_ = 0;
    size_t tailLines_ = 0;
    size_t tailInMemory_ = 0;
    bool inTransaction_ = false;
};

} // namespace kolv
