// A client for the protocol tests: it writes a conversation as framed
// messages, runs the server's message loop over string streams, and reads
// back what the server wrote, frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/message_loop.h"
#include "rpc/framing.h"

namespace tavrin::lsp::test {

using Json = nlohmann::json;

// The one document every helper below addresses: Open, ReplaceAll, Edit, At and OnDocument all
// name this URI, so each conversation speaks of a single file.
inline const char* kUri = "file:///work/program.asm";

// Prefixes the base-protocol header, whose length is the body's size in bytes; a body "{}" becomes
// "Content-Length: 2\r\n\r\n{}".
inline std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A test writes its whole conversation first, then calls Run once, then reads responses and
// notifications from what Run collected; nothing is sent to the server before Run.
class Conversation {
  public:
    // Starts with initialize (id 0) and initialized, as every client does.
    explicit Conversation(bool initialize = true) {
        // With initialize false, no handshake is written and the first Request gets id 0, so a
        // test can send frames or requests before any initialize.
        if (initialize) {
            Request("initialize", {{"capabilities", Json::object()}});
            Notify("initialized", Json::object());
        }
    }

    // Ids count up from 0 in sending order, so after the default handshake the test's first
    // request gets id 1; the returned id is the key that Response, Result and ErrorCode look for.
    int Request(const std::string& method, const Json& params) {
        const int id = nextId_++;
        Raw(Framed(
            Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump()));
        return id;
    }
    void Notify(const std::string& method, const Json& params) {
        Raw(Framed(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump()));
    }
    // Appends bytes as they are, with no header, so tests can write malformed frames or bodies.
    void Raw(const std::string& bytes) { input_ += bytes; }

    // The usual notifications and requests on the one document.
    void Open(const std::string& text) {
        Notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", kUri}, {"languageId", "tavrin"}, {"version", 1}, {"text", text}}}});
    }
    // version_ starts at 1, the version didOpen sends, and is raised before each change, so the
    // first ReplaceAll or Edit sends version 2; both share the counter.
    void ReplaceAll(const std::string& text) {
        Notify("textDocument/didChange",
               {{"textDocument", {{"uri", kUri}, {"version", ++version_}}},
                {"contentChanges", {{{"text", text}}}}});
    }
    // A single range change, with positions given as editor lines and characters.
    void Edit(int line0, int char0, int line1, int char1, const std::string& text) {
        Notify("textDocument/didChange",
               {{"textDocument", {{"uri", kUri}, {"version", ++version_}}},
                {"contentChanges",
                 {{{"range",
                    {{"start", {{"line", line0}, {"character", char0}}},
                     {"end", {{"line", line1}, {"character", char1}}}}},
                   {"text", text}}}}});
    }
    // extra arrives by value, so the caller's object is untouched, and any textDocument or
    // position key already in it is overwritten here.
    int At(const std::string& method, int line, int character, Json extra = Json::object()) {
        extra["textDocument"] = {{"uri", kUri}};
        extra["position"] = {{"line", line}, {"character", character}};
        return Request(method, extra);
    }
    int OnDocument(const std::string& method, Json extra = Json::object()) {
        extra["textDocument"] = {{"uri", kUri}};
        return Request(method, extra);
    }

    // Runs the server over everything written so far, once.
    void Run() {
        std::istringstream in(input_);
        std::ostringstream out;
        exitCode_ = RunMessageLoop(in, out);
        std::istringstream written(out.str());
        // Reads back the server's output from a fresh stream over the written text, frame by
        // frame.
        rpc::FrameReader reader(written, std::size_t{1} << 30);
        // Anything but a Message frame fails the test with the reader's problem text, but its body
        // is still parsed and kept; Json::parse throws on a body that is not JSON.
        for (rpc::Frame frame = reader.Next(); frame.kind != rpc::Frame::Kind::End;
             frame = reader.Next()) {
            EXPECT_EQ(frame.kind, rpc::Frame::Kind::Message) << frame.problem;
            output_.push_back(Json::parse(frame.body));
        }
    }

    const std::vector<Json>& Output() const { return output_; }
    int ExitCode() const { return exitCode_; }

    // The response to a request; fails the test when there is none.
    Json Response(int id) const {
        // The first message carrying this id wins; notifications have no id and are skipped.
        for (const Json& message : output_)
            if (message.contains("id") && message["id"] == id) return message;
        // ADD_FAILURE does not stop the test, so callers get an empty object and go on.
        ADD_FAILURE() << "no response to request " << id;
        return Json::object();
    }
    Json Result(int id) const {
        const Json response = Response(id);
        EXPECT_TRUE(response.contains("result")) << response.dump();
        // A missing result comes back as a null Json, the same value a request answered with
        // result null gives.
        return response.value("result", Json());
    }
    int ErrorCode(int id) const {
        const Json response = Response(id);
        EXPECT_TRUE(response.contains("error")) << response.dump();
        // With no error the failure is recorded and 0 returned, so a comparison against an
        // expected code fails too.
        return response.contains("error") ? response["error"]["code"].get<int>() : 0;
    }
    std::string ErrorMessage(int id) const {
        const Json response = Response(id);
        // Unlike ErrorCode, a missing error records no failure and yields an empty string.
        return response.contains("error") ? response["error"]["message"].get<std::string>() : "";
    }
    // Every publishDiagnostics, in order.
    std::vector<Json> Diagnostics() const {
        // One entry per publishDiagnostics in the order written, each the diagnostics array, which
        // may be empty when a document is clean.
        std::vector<Json> published;
        for (const Json& message : output_)
            if (message.value("method", "") == "textDocument/publishDiagnostics")
                published.push_back(message["params"]["diagnostics"]);
        return published;
    }
    // Responses with id null: refusals of frames and of malformed messages.
    std::vector<Json> UnaddressedErrors() const {
        // Only messages whose id is present and null count; notifications without an id are
        // skipped.
        std::vector<Json> errors;
        for (const Json& message : output_)
            if (message.contains("id") && message["id"].is_null())
                errors.push_back(message["error"]);
        return errors;
    }

  private:
    // Every frame and raw byte in writing order; Run hands all of it to the server at once.
    std::string input_;
    // Run appends here and never clears input_, so a second Run would replay the whole
    // conversation and add its output again.
    std::vector<Json> output_;
    int nextId_ = 0;
    int version_ = 1;
    // Stays -1 until Run stores the message loop's result.
    int exitCode_ = -1;
};

// Builds an LSP range in the same shape the server writes, for comparing with ranges in results
// and diagnostics.
inline Json Range(int line0, int char0, int line1, int char1) {
    return {{"start", {{"line", line0}, {"character", char0}}},
            {"end", {{"line", line1}, {"character", char1}}}};
}

}  // namespace tavrin::lsp::test
