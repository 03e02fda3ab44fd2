// Messages framed as the Language Server and Debug Adapter protocols frame
// them: header lines ("Content-Length: <n>"), an empty line, then n bytes.
// The reader never trusts its peer: a bad header block is reported and
// skipped up to the next "Content-Length:", a body over the cap is read past
// without being kept, and no header line grows without bound.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrin::rpc {

struct Frame {
    enum class Kind {
        Message,    // body holds the message
        BadHeader,  // problem says why; the reader has moved on
        TooLarge,   // a body over the cap was skipped
        End,        // the stream ended (a message cut short included)
    };
    Kind kind = Kind::End;
    std::string body;
    std::string problem;
};

class FrameReader {
  public:
    FrameReader(std::istream& in, std::size_t maxBodyBytes);
    Frame Next();

  private:
    enum class Line { Ok, TooLong, End };
    Line ReadHeaderLine(std::string& line);
    bool SkipToNextHeader();
    bool Discard(std::size_t bytes);

    std::istream& in_;
    std::size_t maxBodyBytes_;
    bool resync_ = false;  // after a bad block: the next header is searched for
};

void WriteFrame(std::ostream& out, std::string_view body);

}  // namespace tavrin::rpc
