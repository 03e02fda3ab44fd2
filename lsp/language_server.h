// The language server's state and dispatch: one parsed message in, the
// responses and notifications out through `send`. Open documents are held
// with their analysis, redone on every change, so that each request reads a
// finished one.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/document_analysis.h"
#include "lsp/protocol.h"

namespace tavrin::lsp {

// A body over this is refused unread; a 16 MiB source of any bytes fits in
// its JSON with room to spare.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{128} * 1024 * 1024;

class LanguageServer {
  public:
    using Send = std::function<void(const Json&)>;
    explicit LanguageServer(Send send);

    // One message body as it came off the wire.
    void Receive(std::string_view body);
    // A frame the transport could not read: answered with id null.
    void RefuseFrame(ErrorCode code, const std::string& message);

    bool ExitRequested() const { return exitRequested_; }
    // What the process ends with: 0 after shutdown, 1 otherwise.
    int ExitCode() const { return shutdownRequested_ ? 0 : 1; }

    // The bytes the open documents and their analyses hold on the heap,
    // roughly, for the check that memory stays flat under edits.
    std::size_t DocumentStateBytes() const;

  private:
    struct OpenDocument {
        TextDocument text;
        DocumentAnalysis analysis;
        bool tooLarge = false;
    };

    void Dispatch(const Json& message);
    Json Request(const std::string& method, const Json& params);
    void Notification(const std::string& method, const Json& params);
    void SendError(const Json& id, ErrorCode code, const std::string& message);

    void Open(const Json& params);
    void Change(const Json& params);
    void Update(const std::string& uri, OpenDocument& document);
    const OpenDocument& Document(const Json& params) const;
    std::size_t Offset(const OpenDocument& document, const Json& params) const;

    Send send_;
    std::map<std::string, OpenDocument, std::less<>> documents_;
    bool initialized_ = false;
    bool shutdownRequested_ = false;
    bool exitRequested_ = false;
};

}  // namespace tavrin::lsp
