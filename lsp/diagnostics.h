// The diagnostics of a document: the first error "Programm" would report, in
// the window's own words, over the statement it quotes; and a warning where
// the editor holds a character that an 8-bit source cannot.
#pragma once

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

Json Diagnostics(const TextDocument& document, const DocumentAnalysis& analysis);

// The one diagnostic of a document too large to read.
Json TooLargeDiagnostics();

// The warning's text for a character beyond U+00FF.
std::string ForeignCharacterText(char32_t codePoint, std::size_t more);

}  // namespace tavrin::lsp
