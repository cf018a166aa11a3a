/*
 * Keeps one process-wide list of resources behind a mutex and answers lookups by type and name.
 * Registered tables are appended as they are, while single additions go to the front, so a
 * front-to-back search meets the latest addition first. A registered record keeps the pointers it
 * came with, so the caller's strings and bytes must outlive the list. No entry is removed, so a
 * pointer from Find stays valid after the lock is released.
 */
#include "platform/rtl/Resources.h"

#include <cctype>
#include <deque>
#include <mutex>

namespace platform::res {
namespace {

struct Owned {
    std::string type;
    std::string name;
    std::vector<unsigned char> bytes;
};

struct Table {
    std::mutex lock;
    // Deques: adding at either end keeps the addresses that Find has handed out.
    std::deque<Resource> entries;
    std::deque<Owned> owned;
};

Table& TheTable() {
    // Built on first use, so start-up code in other files can register whatever the initialisation
    // order.
    static Table table;
    return table;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

void RegisterTable(const Resource* table, std::size_t count) {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    for (std::size_t i = 0; i < count; ++i) {
        t.entries.push_back(table[i]);
    }
}

void Add(std::string_view type, std::string_view name, std::vector<unsigned char> bytes) {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    // The record must point into the element already stored: short strings hold their characters
    // inside the object.
    Owned& o = t.owned.emplace_back(Owned{std::string(type), std::string(name), std::move(bytes)});
    // Resources added later win over earlier ones of the same type and name.
    t.entries.push_front(Resource{o.type.c_str(), o.name.c_str(), o.bytes.data(), o.bytes.size()});
}

const Resource* Find(std::string_view type, std::string_view name) {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    for (const Resource& r : t.entries) {
        if (SameText(r.type, type) && SameText(r.name, name)) {
            return &r;
        }
    }
    return nullptr;
}

std::vector<const Resource*> All() {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    std::vector<const Resource*> all;
    all.reserve(t.entries.size());
    for (const Resource& r : t.entries) {
        all.push_back(&r);
    }
    return all;
}

} // namespace platform::res
