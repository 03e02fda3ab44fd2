/*
 * Runs the server until it asks to exit or the input ends. Each frame the reader yields goes to
 * LanguageServer, whose replies come back through the send callback and are written as frames.
 * Header and size failures are answered with id null, and the loop carries on with the next frame.
 */
#include "lsp/message_loop.h"

#include "lsp/language_server.h"
#include "rpc/framing.h"

namespace tavrin::lsp {

int RunMessageLoop(std::istream& in, std::ostream& out) {
    // The replace handler substitutes invalid UTF-8 rather than letting dump throw.
    LanguageServer server([&out](const Json& message) {
        // Every text the server writes is UTF-8 already; replacing stays a
        // guard against a fault turning into a crash.
        rpc::WriteFrame(out, message.dump(-1, ' ', false, Json::error_handler_t::replace));
    });
    rpc::FrameReader reader(in, kMaxMessageBytes);
    while (!server.ExitRequested()) {
        rpc::Frame frame = reader.Next();
        switch (frame.kind) {
            case rpc::Frame::Kind::End:
                // Input that ends before "exit" still returns 0 if shutdown came first, and 1
                // otherwise.
                return server.ExitCode();
            case rpc::Frame::Kind::BadHeader:
                server.RefuseFrame(ErrorCode::ParseError, "Bad header: " + frame.problem);
                break;
            case rpc::Frame::Kind::TooLarge:
                server.RefuseFrame(ErrorCode::InvalidRequest, "Too large: " + frame.problem);
                break;
            case rpc::Frame::Kind::Message:
                server.Receive(frame.body);
                break;
        }
    }
    return server.ExitCode();
}

}  // namespace tavrin::lsp
