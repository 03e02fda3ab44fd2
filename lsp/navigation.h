// Go to definition, find references, rename and the document's symbols, for
// labels, variables and constants. Names match in any letter case, as the
// assembler matches them.
#pragma once

#include <string>

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

Json Definition(const std::string& uri, const TextDocument& document,
                const DocumentAnalysis& analysis, std::size_t offset);
Json References(const std::string& uri, const TextDocument& document,
                const DocumentAnalysis& analysis, std::size_t offset, bool includeDeclaration);
// The range and text of the name to rename, or null where there is none.
Json PrepareRename(const TextDocument& document, const DocumentAnalysis& analysis,
                   std::size_t offset);
// A workspace edit; a name the assembler would refuse, or one that would
// change what the program means, throws ResponseError with the reason.
Json Rename(const std::string& uri, const TextDocument& document, const DocumentAnalysis& analysis,
            std::size_t offset, const std::string& newNameBytes);
Json DocumentSymbols(const TextDocument& document, const DocumentAnalysis& analysis);

}  // namespace tavrin::lsp
