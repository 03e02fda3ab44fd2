// The real tavrin-lsp binary over pipes, as an editor starts it: each answer
// is awaited by reading, never by time.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

// Passed to posix_spawn so the server starts with this process's environment.
extern char** environ;

namespace {

using Json = nlohmann::json;

// Owns one spawned server: the constructor starts it on two pipes, Send and Receive talk to it in
// strict request-and-answer turns, and Wait or the destructor closes its input and reaps it.
class ServerProcess {
  public:
    ServerProcess() {
        // The child reads toServer[0] as its stdin and writes fromServer[1] as its stdout; the
        // test keeps the other two ends.
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        // The child must not hold the test's ends: while toServer[1] stayed open in the child, its
        // stdin could never reach end of input.
        posix_spawn_file_actions_addclose(&actions, toServer[1]);
        posix_spawn_file_actions_addclose(&actions, fromServer[0]);
        // posix_spawn takes this path as it is, without searching PATH, so the macro must name the
        // binary itself.
        char binary[] = TAVRIN_LSP_BINARY;
        char option[] = "--stdio";
        char* argv[] = {binary, option, nullptr};
        if (posix_spawn(&pid_, binary, &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends, so a read on fromServer[0] sees end of file once the
        // server exits instead of blocking.
        close(toServer[0]);
        close(fromServer[1]);
        in_ = fdopen(toServer[1], "w");
        out_ = fdopen(fromServer[0], "r");
    }
    // stdin is closed before waitpid, so a server still reading sees end of input and can exit;
    // otherwise waiting could hang.
    ~ServerProcess() {
        if (in_ != nullptr) fclose(in_);
        if (out_ != nullptr) fclose(out_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

    void Send(const Json& message) {
        const std::string body = message.dump();
        // Same framing as the in-process client: header, blank line, then the body with no
        // trailing newline; the flush makes it reach the server at once.
        std::fprintf(in_, "Content-Length: %zu\r\n\r\n%s", body.size(), body.c_str());
        std::fflush(in_);
    }
    // The next message; blocks until it comes.
    Json Receive() {
        std::size_t length = 0;
        char line[256];
        // Header lines are read up to the blank line; each is tried as Content-Length, and any
        // other header leaves the length as it was.
        while (std::fgets(line, sizeof line, out_) != nullptr) {
            if (std::string(line) == "\r\n") break;
            std::sscanf(line, "Content-Length: %zu", &length);
        }
        std::string body(length, '\0');
        // A short read, such as when the server closed its output, yields a null Json instead of a
        // partial parse.
        if (std::fread(body.data(), 1, length, out_) != length) return Json();
        return Json::parse(body);
    }
    // Closing stdin is what the server sees as the editor going away; a status that is not a
    // normal exit, such as a signal, maps to -1.
    int Wait() {
        fclose(in_);
        in_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        // Cleared so that the destructor does not wait for the same child a second time.
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = 0;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

TEST(ServerProcess, AnswersOverPipesAndExitsCleanly) {
    ServerProcess server;
    server.Send(
        {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}});
    // The first message after initialize is its response, since no document is open yet to publish
    // diagnostics for.
    EXPECT_EQ(server.Receive()["result"]["serverInfo"]["name"], "tavrin-lsp");
    server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    server.Send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params",
                  {{"textDocument",
                    {{"uri", "file:///p.asm"},
                     {"languageId", "tavrin"},
                     {"version", 1},
                     {"text", "LDAU 1\nFOO 2\n"}}}}}});
    // Opening the document makes the server publish diagnostics without a request, so the next
    // message read is that notification.
    const Json published = server.Receive();
    EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "Unknown command: FOO 2");
    EXPECT_EQ(published["params"]["diagnostics"][0]["range"]["start"]["line"], 1);
    server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    // shutdown is sent without params and is answered with a null result.
    EXPECT_TRUE(server.Receive()["result"].is_null());
    server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    // After shutdown and exit the server ends with status 0 on its own; Wait only closes stdin and
    // collects it.
    EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerProcess, EndsWithOneWhenTheEditorGoesAwayUnannounced) {
    ServerProcess server;
    server.Send(
        {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}});
    EXPECT_TRUE(server.Receive().contains("result"));
    // Here stdin closes with no shutdown or exit sent, and the server's status must be 1.
    EXPECT_EQ(server.Wait(), 1);
}

}  // namespace
