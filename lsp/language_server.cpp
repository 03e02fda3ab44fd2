/*
 * Implements the JSON-RPC side of the language server. Receive parses a message body, Dispatch
 * sorts it into requests and notifications, and Request and Notification route each method to a
 * feature function. Open and Change keep each open document's text keyed by URI, and each of them
 * ends in Update, which re-analyses the whole text and publishes diagnostics. Requests read the
 * stored text and analysis through Document, which refuses unopened or oversized documents. The
 * initialized_ and shutdownRequested_ flags gate requests; exit only sets exitRequested_.
 */
#include "lsp/language_server.h"

#include "assembler/source_text.h"
#include "lsp/completion.h"
#include "lsp/diagnostics.h"
#include "lsp/formatting.h"
#include "lsp/hover.h"
#include "lsp/navigation.h"
#include "lsp/semantic_tokens.h"

#ifndef TAVRIN_VERSION
#define TAVRIN_VERSION "dev"
#endif

namespace tavrin::lsp {

namespace {

const Json& Field(const Json& object, const char* name) {
    // A ResponseError thrown here becomes an InvalidParams reply in a request; in a notification,
    // Dispatch drops the message.
    if (!object.is_object() || !object.contains(name))
        throw ResponseError(ErrorCode::InvalidParams, std::string("missing ") + name);
    return object[name];
}

const std::string& StringField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_string())
        throw ResponseError(ErrorCode::InvalidParams, std::string(name) + " must be a string");
    // The reference points into the message's Json and is valid only while that value lives.
    return value.get_ref<const std::string&>();
}

const std::string& UriOf(const Json& params) {
    return StringField(Field(params, "textDocument"), "uri");
}

Json Capabilities() {
    return {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
        {"semanticTokensProvider", {{"legend", SemanticTokensLegend()}, {"full", true}}},
        {"hoverProvider", true},
        {"completionProvider", Json::object()},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"documentSymbolProvider", true},
        {"documentFormattingProvider", true},
    };
}

}  // namespace

LanguageServer::LanguageServer(Send send) : send_(std::move(send)) {}

void LanguageServer::SendError(const Json& id, ErrorCode code, const std::string& message) {
    send_({{"jsonrpc", "2.0"},
           {"id", id},
           {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void LanguageServer::RefuseFrame(ErrorCode code, const std::string& message) {
    // A frame-level failure has no request to answer, so its error carries a null id.
    SendError(nullptr, code, message);
}

void LanguageServer::Receive(std::string_view body) {
    // The parse does not throw; a body that is not JSON yields a discarded value, which is
    // answered with ParseError and a null id.
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        SendError(nullptr, ErrorCode::ParseError, "Parse error: the message is no JSON");
        return;
    }
    Dispatch(message);
}

void LanguageServer::Dispatch(const Json& message) {
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A response to a request of ours would come here; the server sends none.
        if (message.is_object() && !message.contains("method") &&
            (message.contains("result") || message.contains("error")))
            return;
        const Json id = message.is_object() && message.contains("id") ? message["id"] : Json();
        // The id is echoed only when it is an integer or a string; any other id becomes null.
        SendError(id.is_number_integer() || id.is_string() ? id : Json(), ErrorCode::InvalidRequest,
                  "Invalid request: no method");
        return;
    }
    const std::string& method = message["method"].get_ref<const std::string&>();
    const Json params = message.contains("params") ? message["params"] : Json::object();
    // A message with no id is a notification. Every exception from it is swallowed, because no
    // reply may be sent.
    if (!message.contains("id")) {
        try {
            Notification(method, params);
        } catch (const ResponseError&) {
            // A notification has no answer; a malformed one is dropped.
        } catch (const std::exception&) {
        }
        return;
    }
    const Json& id = message["id"];
    if (!id.is_number_integer() && !id.is_string()) {
        SendError(nullptr, ErrorCode::InvalidRequest, "Invalid request: bad id");
        return;
    }
    try {
        // Before initialize, every other request fails with ServerNotInitialized. After shutdown,
        // every request fails with InvalidRequest, a second shutdown included.
        if (!initialized_ && method != "initialize")
            throw ResponseError(ErrorCode::ServerNotInitialized, "Not initialized");
        if (shutdownRequested_)
            throw ResponseError(ErrorCode::InvalidRequest, "The server is shutting down");
        Json result = Request(method, params);
        send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    } catch (const ResponseError& error) {
        SendError(id, error.code, error.what());
    } catch (const Json::exception& error) {
        SendError(id, ErrorCode::InvalidParams, std::string("Invalid params: ") + error.what());
    } catch (const std::exception& error) {
        // Out of memory, say: this request fails, the server goes on.
        SendError(id, ErrorCode::InternalError, std::string("Internal error: ") + error.what());
    }
}

Json LanguageServer::Request(const std::string& method, const Json& params) {
    if (method == "initialize") {
        // A repeated initialize sets the flag again and answers with the same capabilities.
        initialized_ = true;
        return {{"capabilities", Capabilities()},
                {"serverInfo", {{"name", "tavrin-lsp"}, {"version", TAVRIN_VERSION}}}};
    }
    if (method == "shutdown") {
        shutdownRequested_ = true;
        return nullptr;
    }
    if (method == "textDocument/semanticTokens/full") {
        const OpenDocument& document = Document(params);
        return SemanticTokens(document.text, document.analysis);
    }
    if (method == "textDocument/hover") {
        const OpenDocument& document = Document(params);
        return Hover(document.text, document.analysis, Offset(document, params));
    }
    if (method == "textDocument/completion") {
        const OpenDocument& document = Document(params);
        return Completion(document.text, document.analysis, Offset(document, params));
    }
    if (method == "textDocument/definition") {
        const OpenDocument& document = Document(params);
        return Definition(UriOf(params), document.text, document.analysis,
                          Offset(document, params));
    }
    if (method == "textDocument/references") {
        const OpenDocument& document = Document(params);
        bool includeDeclaration = true;
        if (params.contains("context") && params["context"].is_object() &&
            params["context"].contains("includeDeclaration"))
            includeDeclaration = params["context"]["includeDeclaration"].get<bool>();
        return References(UriOf(params), document.text, document.analysis, Offset(document, params),
                          includeDeclaration);
    }
    if (method == "textDocument/prepareRename") {
        const OpenDocument& document = Document(params);
        return PrepareRename(document.text, document.analysis, Offset(document, params));
    }
    if (method == "textDocument/rename") {
        const OpenDocument& document = Document(params);
        // The new name goes through the same UTF-8 to Latin-1 conversion as document text, so it
        // is given as bytes in the stored text's encoding.
        const Latin1Bytes newName = Latin1FromUtf8(StringField(params, "newName"));
        return Rename(UriOf(params), document.text, document.analysis, Offset(document, params),
                      newName.bytes);
    }
    if (method == "textDocument/documentSymbol") {
        const OpenDocument& document = Document(params);
        return DocumentSymbols(document.text, document.analysis);
    }
    if (method == "textDocument/formatting") {
        const OpenDocument& document = Document(params);
        return FormattingEdits(document.text);
    }
    throw ResponseError(ErrorCode::MethodNotFound, "Method not found: " + method);
}

void LanguageServer::Notification(const std::string& method, const Json& params) {
    if (method == "exit") {
        // exit is taken even before initialize or shutdown; it only sets the flag and sends
        // nothing.
        exitRequested_ = true;
        return;
    }
    if (!initialized_) return;  // before initialize, notifications are dropped
    if (method == "textDocument/didOpen") {
        Open(params);
    } else if (method == "textDocument/didChange") {
        Change(params);
    } else if (method == "textDocument/didClose") {
        const std::string& uri = UriOf(params);
        // Empty diagnostics are published only for a document that was open, so the client drops
        // its earlier list.
        if (documents_.erase(uri) > 0) {
            send_({{"jsonrpc", "2.0"},
                   {"method", "textDocument/publishDiagnostics"},
                   {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
        }
    }
    // Any other notification ("initialized", "$/…", settings) needs nothing.
}

void LanguageServer::Open(const Json& params) {
    const Json& item = Field(params, "textDocument");
    const std::string& uri = StringField(item, "uri");
    // operator[] creates the entry for a new URI; reopening an open URI replaces its text and
    // analysis.
    OpenDocument& document = documents_[uri];
    document = OpenDocument{TextDocument(Latin1FromUtf8(StringField(item, "text"))), {}, false};
    Update(uri, document);
}

void LanguageServer::Change(const Json& params) {
    const std::string& uri = UriOf(params);
    const auto found = documents_.find(uri);
    // A change to a document that is not open is ignored.
    if (found == documents_.end()) return;
    OpenDocument& document = found->second;
    const Json& changes = Field(params, "contentChanges");
    if (!changes.is_array()) throw ResponseError(ErrorCode::InvalidParams, "contentChanges");
    // All are checked before any is applied: a malformed one drops the whole
    // notification, never leaves the text and its analysis apart.
    for (const Json& change : changes) {
        StringField(change, "text");
        // Each range is checked against the text as it stood before any change. The changes
        // applied below each see the text left by the one before.
        if (change.contains("range")) RangeFrom(document.text, change["range"]);
    }
    for (const Json& change : changes) {
        Latin1Bytes text = Latin1FromUtf8(StringField(change, "text"));
        if (change.contains("range")) {
            document.text.Replace(RangeFrom(document.text, change["range"]), std::move(text));
        } else {
            // A change without a range replaces the whole text.
            document.text = TextDocument(std::move(text));
        }
    }
    Update(uri, document);
}

void LanguageServer::Update(const std::string& uri, OpenDocument& document) {
    // The flag is recomputed on every open and change, so a document can cross the cap in either
    // direction.
    document.tooLarge = document.text.Bytes().size() > kMaxSourceBytes;
    Json diagnostics;
    if (document.tooLarge) {
        // Kept for the edits that may bring it back under the cap, but never
        // assembled, as no front end reads such a file.
        document.analysis = {};
        diagnostics = TooLargeDiagnostics();
    } else {
        document.analysis = Analyse(document.text.Bytes());
        diagnostics = Diagnostics(document.text, document.analysis);
    }
    send_({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}});
}

// The reference points into documents_ and stays valid until that map changes.
const LanguageServer::OpenDocument& LanguageServer::Document(const Json& params) const {
    const std::string& uri = UriOf(params);
    const auto found = documents_.find(uri);
    if (found == documents_.end())
        throw ResponseError(ErrorCode::InvalidParams, "Document not open: " + uri);
    if (found->second.tooLarge)
        throw ResponseError(ErrorCode::RequestFailed,
                            "The source is " + std::string(kSourceTooLarge));
    return found->second;
}

std::size_t LanguageServer::Offset(const OpenDocument& document, const Json& params) const {
    // The LSP position is mapped to a byte offset in the stored text, the unit every feature
    // function takes.
    return document.text.OffsetOf(PositionFrom(Field(params, "position")));
}

// Estimates the heap held by open documents from string and vector capacities times element sizes,
// plus each name and statement string. It does not count map nodes or the symbol tables' storage.
std::size_t LanguageServer::DocumentStateBytes() const {
    std::size_t total = 0;
    for (const auto& [uri, document] : documents_) {
        const DocumentAnalysis& analysis = document.analysis;
        total += uri.capacity() + document.text.AllocatedBytes();
        total += analysis.statements.capacity() * sizeof(StatementPlace) +
                 analysis.occurrences.capacity() * sizeof(Occurrence) +
                 analysis.words.capacity() * sizeof(ClassifiedWord) +
                 analysis.assembly.records.capacity() * sizeof(Assembly::Record);
        for (const Occurrence& occurrence : analysis.occurrences)
            total += occurrence.name.capacity();
        for (const Statement& statement : analysis.assembly.statements)
            total += sizeof(Statement) + statement.text.capacity();
    }
    return total;
}

}  // namespace tavrin::lsp
