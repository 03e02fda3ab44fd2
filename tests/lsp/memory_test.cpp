// The server's memory stays flat over many edits: every byte allocated on
// the heap is counted (this test binary replaces operator new and delete),
// and after ten thousand edits that leave the document as it was, no more is
// held than after the first hundred.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "lsp/language_server.h"

namespace {

std::atomic<long long> liveBytes{0};

// Each block carries its size in front, so that every delete can count it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += static_cast<long long>(size);
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    liveBytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Release(pointer);
}

namespace tavrin::lsp {
namespace {

Json Change(int version, int line, int start, int end, const std::string& text) {
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///m.asm"}, {"version", version}}},
              {"contentChanges",
               {{{"range",
                  {{"start", {{"line", line}, {"character", start}}},
                   {"end", {{"line", line}, {"character", end}}}}},
                 {"text", text}}}}}}};
}

TEST(Memory, StaysFlatOverTenThousandEdits) {
    std::size_t published = 0;
    LanguageServer server([&](const Json&) { ++published; });
    server.Receive(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    std::string source;
    for (int i = 0; i < 60; ++i)
        source += "loop" + std::to_string(i) + ":\n  LDAD x\n  JMP loop0\n";
    server.Receive(
        Json{{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument", {{"uri", "file:///m.asm"}, {"version", 1}, {"text", source}}}}}}
            .dump());
    // Each pair types a word on line 100 and deletes it again.
    const std::string typed = Change(0, 100, 2, 2, "FOO ").dump();
    const std::string deleted = Change(0, 100, 2, 6, "").dump();
    long long afterWarmUp = 0;
    std::size_t stateAfterWarmUp = 0;
    for (int edit = 0; edit < 10000; edit += 2) {
        server.Receive(typed);
        server.Receive(deleted);
        if (edit == 100) {
            afterWarmUp = liveBytes.load();
            stateAfterWarmUp = server.DocumentStateBytes();
        }
    }
    EXPECT_EQ(published, 10002u);  // initialize, didOpen and each edit
    EXPECT_LE(liveBytes.load(), afterWarmUp + 16 * 1024);
    EXPECT_LE(server.DocumentStateBytes(), stateAfterWarmUp + 1024);
}

}  // namespace
}  // namespace tavrin::lsp
