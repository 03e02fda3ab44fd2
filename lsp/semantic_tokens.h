// Semantic tokens from the grammar's word classes, so that an editor colours
// a source as Tavrin's own editor does. The legend is the word style table's
// token types, indexed by word class.
#pragma once

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

Json SemanticTokensLegend();
// The full tokens: five integers each, relative to the token before.
Json SemanticTokens(const TextDocument& document, const DocumentAnalysis& analysis);

}  // namespace tavrin::lsp
