// Completion: mnemonics (with their operand kind and effect) and the CONST
// keyword where a statement begins; after a mnemonic, the names the file
// declares of the kind it takes: labels for jumps and calls, variables for
// the D forms, constants where a number goes (and after CONST's name).
#pragma once

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

Json Completion(const TextDocument& document, const DocumentAnalysis& analysis, std::size_t offset);

}  // namespace tavrin::lsp
