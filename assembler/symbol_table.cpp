/*
 * Stores entries in insertion order, with index_ mapping each name to its position and buckets_
 * holding each entry's bucket at the same position. Find goes through index_; BucketOrder rebuilds
 * the bucket visiting order by sorting positions.
 */
#include "assembler/symbol_table.h"

#include <algorithm>

namespace tavrin {

std::size_t SymbolBucket(std::string_view name) {
    std::uint32_t h = 0;
    // Wraps modulo 2^32 through uint32_t, and bytes are read as unsigned, so bytes above 127 add
    // 128 to 255. "ab" gives 97 * 65599 + 98 = 6363201, bucket 65.
    for (const char c : name) h = h * 65599u + static_cast<unsigned char>(c);
    return h % kSymbolBuckets;
}

SymbolTable::Entry* SymbolTable::Find(std::string_view name) {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const SymbolTable::Entry* SymbolTable::Find(std::string_view name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// The name must not be present yet. The returned reference lasts only until the next Insert, since
// push_back may move entries_.
SymbolTable::Entry& SymbolTable::Insert(std::string_view name, Word value, std::size_t origin) {
    const std::size_t index = entries_.size();
    entries_.push_back(Entry{std::string(name), value, origin});
    index_.emplace(std::string(name), index);
    buckets_.push_back(SymbolBucket(name));
    return entries_.back();
}

std::vector<std::size_t> SymbolTable::BucketOrder() const {
    std::vector<std::size_t> order(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        // Ties in a bucket sort by descending index, which puts the latest entry first.
        return buckets_[a] != buckets_[b] ? buckets_[a] < buckets_[b] : a > b;
    });
    return order;
}

}  // namespace tavrin
