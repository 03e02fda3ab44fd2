// Hover: a mnemonic's opcode, operand kind and effect from the opcode table;
// a name's kind and its value or address from the assembly's symbol tables.
#pragma once

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

// The hover at a byte offset, or null.
Json Hover(const TextDocument& document, const DocumentAnalysis& analysis, std::size_t offset);

}  // namespace tavrin::lsp
