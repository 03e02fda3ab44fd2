// A name-to-word table with the 512-bucket visiting order of the assembler's
// variables: bucket 0 to 511, and within a bucket the latest entry first.
// Lookups go through a hash map, so a table of a million names stays fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/word.h"

namespace tavrin {

inline constexpr std::size_t kSymbolBuckets = 512;

// The bucket of a (lower-case) name: h = h * 65599 + byte, modulo 2^32, then
// h mod 512.
std::size_t SymbolBucket(std::string_view name);

class SymbolTable {
  public:
    struct Entry {
        std::string name;
        Word value = 0;
        std::size_t origin = 0;  // index of the statement where the name first occurred
    };

    // The entry of a name, or nullptr.
    Entry* Find(std::string_view name);
    const Entry* Find(std::string_view name) const;
    // Enters a name that is not in the table yet, at the head of its bucket.
    Entry& Insert(std::string_view name, Word value, std::size_t origin);

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Visits every entry in bucket order, latest entry first within a bucket.
    template <class Visit>
    void ForEachInBucketOrder(Visit&& visit) {
        for (const std::size_t index : BucketOrder()) visit(entries_[index]);
    }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::vector<std::size_t> BucketOrder() const;

    std::vector<Entry> entries_;
    std::vector<std::size_t> buckets_;  // the bucket of each entry
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

}  // namespace tavrin
