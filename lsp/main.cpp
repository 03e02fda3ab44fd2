// tavrin-lsp: the language server on stdin and stdout.
#include <cstring>
#include <iostream>

#include "lsp/message_loop.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // The first option that is not recognised ends the program with 2 and the usage on stderr.
        // Nothing is read from stdin in that case.
        if (std::strcmp(argv[i], "--stdio") == 0) continue;  // what clients pass; stdio is all
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "tavrin-lsp " << TAVRIN_VERSION << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << "usage: tavrin-lsp [--stdio]\n"
                         "The Tavrin language server: LSP over stdin and stdout.\n";
            return 0;
        }
        std::cerr << "tavrin-lsp: unknown option " << argv[i] << "\nusage: tavrin-lsp [--stdio]\n";
        return 2;
    }
    // Without this sync the C++ streams would stay tied to C stdio. Untying cin keeps each read
    // from flushing cout first.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return tavrin::lsp::RunMessageLoop(std::cin, std::cout);
}
