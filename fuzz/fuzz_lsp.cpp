// libFuzzer target: any bytes as the stream an editor writes to tavrin-lsp.
// The server must end (no hang: the stream ends), never crash, and write only
// well-framed JSON messages whatever it was sent.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "lsp/message_loop.h"
#include "rpc/framing.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    const int exitCode = tavrin::lsp::RunMessageLoop(in, out);
    Require(exitCode == 0 || exitCode == 1);

    std::istringstream written(out.str());
    tavrin::rpc::FrameReader reader(written, std::size_t{1} << 30);
    for (tavrin::rpc::Frame frame = reader.Next(); frame.kind != tavrin::rpc::Frame::Kind::End;
         frame = reader.Next()) {
        Require(frame.kind == tavrin::rpc::Frame::Kind::Message);
        const nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
        Require(message.is_object() && message["jsonrpc"] == "2.0");
    }
    return 0;
}
