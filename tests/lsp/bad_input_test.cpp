// Whatever a client or a broken pipe sends, the server answers with the
// protocol's errors and goes on; it never crashes or hangs.
#include <gtest/gtest.h>

#include "assembler/source_text.h"
#include "lsp/language_server.h"
#include "tests/lsp/lsp_client.h"

namespace tavrin::lsp::test {
namespace {

// A message body sent inside a correct frame, with the JSON-RPC error code expected for it. Text
// that is not JSON, including empty and ill-formed UTF-8, gets -32700. JSON that is not a usable
// request gets -32600, and so does nesting too deep to accept.
struct BadBody {
    const char* name;
    std::string body;
    int code;
};

class MalformedMessage : public ::testing::TestWithParam<BadBody> {};

TEST_P(MalformedMessage, IsRefusedAndTheNextRequestAnswered) {
    Conversation client;
    client.Raw(Framed(GetParam().body));
    // The shutdown request queued behind the bad body shows that the loop kept reading. Its null
    // result is shutdown's normal answer.
    const int after = client.Request("shutdown", nullptr);
    client.Run();
    const auto errors = client.UnaddressedErrors();
    // Exactly one refusal must come back, and it is tied to no request, however the body failed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["code"], GetParam().code);
    EXPECT_TRUE(client.Result(after).is_null());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MalformedMessage,
    ::testing::Values(
        BadBody{"NoJson", "{\"jsonrpc\": \"2.0\", \"id\": 1, ", -32700},
        BadBody{"Empty", "", -32700},
        BadBody{"IllFormedUtf8", "{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", -32700},
        BadBody{"DeepNesting", std::string(100000, '[') + std::string(100000, ']'), -32600},
        BadBody{"NotAnObject", "[1, 2]", -32600},
        BadBody{"NoMethod", "{\"jsonrpc\":\"2.0\",\"params\":{}}", -32600},
        BadBody{"MethodNotAString", "{\"jsonrpc\":\"2.0\",\"method\":7}", -32600},
        BadBody{"IdAnObject", "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", -32600}),
    [](const auto& info) { return std::string(info.param.name); });

// Raw bytes whose header block is wrong. Unlike BadBody, no frame is added around them.
struct BadFrame {
    const char* name;
    std::string bytes;
};

class MalformedFrame : public ::testing::TestWithParam<BadFrame> {};

// A frame with a bad header is refused; the reader finds the next one.
TEST_P(MalformedFrame, IsRefusedAndTheNextFrameRead) {
    Conversation client;
    client.Raw(GetParam().bytes);
    const int after = client.Request("shutdown", nullptr);
    client.Run();
    const auto errors = client.UnaddressedErrors();
    // Printing the output count helps when extra or missing replies cause the failure.
    ASSERT_EQ(errors.size(), 1u) << client.Output().size();
    EXPECT_EQ(errors[0]["code"], -32700);
    EXPECT_TRUE(client.Result(after).is_null());
}

// Overflowing gives a length beyond any integer type. EndlessLine is 100000 bytes with no line end
// before the blank line. Trailing has junk after the digits. Every case must end in -32700 and let
// the next frame be read.
INSTANTIATE_TEST_SUITE_P(
    Headers, MalformedFrame,
    ::testing::Values(BadFrame{"NotANumber", "Content-Length: ten\r\n\r\n{}"},
                      BadFrame{"Negative", "Content-Length: -2\r\n\r\n{}"},
                      BadFrame{"Overflowing", "Content-Length: 99999999999999999999999\r\n\r\n{}"},
                      BadFrame{"Missing", "Content-Type: application/json\r\n\r\n{\"id\":1}"},
                      BadFrame{"NoColon", "Content-Length 2\r\n\r\n{}"},
                      BadFrame{"EndlessLine", std::string(100000, 'x') + "\r\n\r\n"},
                      BadFrame{"Trailing", "Content-Length: 2x\r\n\r\n{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frames, AcceptBareLineFeedsAndOtherHeadersInAnyCase) {
    // Built with false, the conversation sends no initialize of its own. This raw frame is
    // therefore the first message, and its id 5 is free.
    Conversation client(false);
    const std::string body = R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{}})";
    // The header name is lower case, the lines end in bare "\n", and an extra Content-Type header
    // comes along. All three must be accepted.
    client.Raw("content-length: " + std::to_string(body.size()) +
               "\nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\n" + body);
    client.Run();
    EXPECT_TRUE(client.Result(5).contains("capabilities"));
}

TEST(Frames, AMessageCutShortEndsTheLoop) {
    Conversation client;
    // The header promises 100 bytes but only 11 follow, so input ends in the middle of the body
    // and the server exits with code 1.
    client.Raw("Content-Length: 100\r\n\r\n{\"jsonrpc\":");
    client.Run();
    EXPECT_EQ(client.ExitCode(), 1);
}

TEST(Requests, UnknownMethodsAreNotFoundAndUnknownNotificationsIgnored) {
    Conversation client;
    client.Notify("$/setTrace", {{"value", "off"}});
    client.Notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
    const int id = client.Request("textDocument/codeLens", {{"textDocument", {{"uri", kUri}}}});
    client.Run();
    EXPECT_EQ(client.ErrorCode(id), -32601);
    // The two unknown notifications get no reply at all, so only two messages come out.
    EXPECT_EQ(client.Output().size(), 2u);  // initialize's answer and this one
}

// The sequence runs: a request before initialize, then initialize and shutdown, a request after
// shutdown, and exit. Expected are -32002, a null shutdown result, -32600 and exit code 0. That
// gives four replies: early, initialize, shutdown and late. The request after exit is never read.
TEST(Requests, BeforeInitializeAndAfterShutdownAreRefused) {
    Conversation client(false);
    const int early = client.Request("textDocument/hover", {});
    client.Request("initialize", Json::object());
    const int shutdown = client.Request("shutdown", nullptr);
    const int late = client.Request("textDocument/hover", {});
    client.Notify("exit", nullptr);
    client.Request("shutdown", nullptr);  // after exit: never read
    client.Run();
    EXPECT_EQ(client.ErrorCode(early), -32002);
    EXPECT_TRUE(client.Result(shutdown).is_null());
    EXPECT_EQ(client.ErrorCode(late), -32600);
    EXPECT_EQ(client.ExitCode(), 0);
    EXPECT_EQ(client.Output().size(), 4u);
}

// Exit without a prior shutdown ends with code 1 rather than 0.
TEST(Requests, ExitWithoutShutdownEndsWithOne) {
    Conversation client;
    client.Notify("exit", nullptr);
    client.Run();
    EXPECT_EQ(client.ExitCode(), 1);
}

// Each request is malformed in one way. One lacks textDocument, one names a document that is not
// open, one has line -1, one has line as a string, one is a rename without newName, and one has
// includeDeclaration that is not a boolean. All must answer -32602.
TEST(Requests, MalformedParamsAreInvalidParams) {
    Conversation client;
    client.Open("OUT");
    const int noDocument =
        client.Request("textDocument/hover", {{"position", {{"line", 0}, {"character", 0}}}});
    const int notOpen =
        client.Request("textDocument/hover", {{"textDocument", {{"uri", "file:///other.asm"}}},
                                              {"position", {{"line", 0}, {"character", 0}}}});
    const int negative = client.At("textDocument/hover", -1, 0);
    const int stringLine = client.Request(
        "textDocument/hover",
        {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", "0"}, {"character", 0}}}});
    const int renameNoName = client.At("textDocument/rename", 0, 0);
    const int badContext =
        client.At("textDocument/references", 0, 0, {{"context", {{"includeDeclaration", 3}}}});
    // A malformed notification has no answer, and changes nothing.
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kUri}}}, {"contentChanges", 5}});
    // A numeric uri makes this didOpen unusable, so it opens nothing.
    client.Notify("textDocument/didOpen", {{"textDocument", {{"uri", 5}}}});
    // The first change is well-formed, the second not: neither is applied.
    client.Notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}}},
                                             {"contentChanges",
                                              {{{"range", Range(0, 0, 0, 3)}, {"text", "FOO"}},
                                               {{"range", {{"start", 1}}}, {"text", "x"}}}}});
    const int hover = client.At("textDocument/hover", 0, 1);
    client.Run();
    for (const int id : {noDocument, notOpen, negative, stringLine, renameNoName, badContext})
        EXPECT_EQ(client.ErrorCode(id), -32602) << client.Response(id).dump();
    // Only the Open's diagnostics are published; the refused notifications trigger none.
    EXPECT_EQ(client.Diagnostics().size(), 1u);
    EXPECT_TRUE(
        client.Result(hover)["contents"]["value"].get<std::string>().starts_with("**OUT**"));
}

// A source one byte over kMaxSourceBytes gets a single diagnostic, and a request on it is refused
// with -32803. Replacing the text with "FOO" brings the document back under the cap. It then gets
// normal diagnostics, and the hover answers null instead of an error.
TEST(LargeSources, OverTheCapGetADiagnosticAndRefusedRequestsUntilTheyShrink) {
    Conversation client;
    std::string large(kMaxSourceBytes + 1, 'x');
    client.Open(large);
    const int hover = client.At("textDocument/hover", 0, 0);
    client.ReplaceAll("FOO");
    const int after = client.At("textDocument/hover", 0, 0);
    client.Run();
    const auto published = client.Diagnostics();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].at(0)["message"], "The source is larger than 16 MiB");
    EXPECT_EQ(client.ErrorCode(hover), -32803);
    EXPECT_EQ(published[1].at(0)["message"], "Unknown command: FOO");
    EXPECT_TRUE(client.Result(after).is_null());
}

// The header declares one byte more than kMaxMessageBytes, and that many bytes follow. The server
// must refuse with -32600 and skip the whole body, so the shutdown frame behind it is read as a
// frame.
TEST(LargeSources, AMessageOverTheFrameCapIsSkippedUnread) {
    Conversation client;
    client.Raw("Content-Length: " + std::to_string(kMaxMessageBytes + 1) + "\r\n\r\n");
    client.Raw(std::string(kMaxMessageBytes + 1, ' '));
    const int after = client.Request("shutdown", nullptr);
    client.Run();
    ASSERT_EQ(client.UnaddressedErrors().size(), 1u);
    EXPECT_EQ(client.UnaddressedErrors()[0]["code"], -32600);
    EXPECT_TRUE(client.Result(after).is_null());
}

}  // namespace
}  // namespace tavrin::lsp::test
