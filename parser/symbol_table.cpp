/*
 * Keeps symbols in insertion order in entries_, with index_ mapping each name to its position for
 * Find, and chains_ holding positions grouped by SymbolBucket.
 */
#include "parser/symbol_table.h"

namespace tavrin {

std::size_t SymbolBucket(std::string_view name) {
    std::uint32_t h = 0;
    // Multiply by 65599 and add each byte, wrapping at 32 bits: "ab" gives 97 * 65599 + 98 =
    // 6363201 before the modulus.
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

SymbolTable::Entry& SymbolTable::Insert(std::string_view name, Word value, std::size_t origin) {
    const std::size_t index = entries_.size();
    entries_.push_back(Entry{std::string(name), value, origin});
    index_.emplace(std::string(name), index);
    if (chains_.empty()) chains_.resize(kSymbolBuckets);
    chains_[SymbolBucket(name)].push_back(index);
    return entries_.back();
}

}  // namespace tavrin
