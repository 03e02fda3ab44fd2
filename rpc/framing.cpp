/*
 * Reads and writes messages made of header lines that end at a blank line and must include a
 * Content-Length, followed by that many body bytes. FrameReader::Next works on the stream's buffer
 * directly. It gathers the header block, then returns the body as a Message, reports a BadHeader,
 * or skips an oversized body as TooLarge; it returns a default Frame when the stream ends. After a
 * BadHeader, resync_ makes the next call first scan forward for "Content-Length:" and resume
 * there.
 */
#include "rpc/framing.h"

#include <array>
#include <charconv>
#include <optional>

namespace tavrin::rpc {

namespace {

constexpr std::string_view kContentLength = "Content-Length:";
// Real headers are a few dozen bytes; a longer line is garbage.
constexpr std::size_t kMaxHeaderLine = 1024;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal length, digits only; nullopt for anything else or an overflow.
std::optional<std::size_t> ParseLength(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    // from_chars takes no sign, blank or prefix, and the end check rejects trailing bytes: "12"
    // gives 12, while "12 x" and "+12" give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

FrameReader::FrameReader(std::istream& in, std::size_t maxBodyBytes)
    : in_(in), maxBodyBytes_(maxBodyBytes) {}

// Bytes past kMaxHeaderLine are consumed but not kept, so the next call starts at the next line. A
// stream ending before LF gives End and drops the partial line.
FrameReader::Line FrameReader::ReadHeaderLine(std::string& line) {
    line.clear();
    std::streambuf& buffer = *in_.rdbuf();
    bool tooLong = false;
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == std::char_traits<char>::eof()) return Line::End;
        if (c == '\n') break;
        if (line.size() < kMaxHeaderLine) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return tooLong ? Line::TooLong : Line::Ok;
}

bool FrameReader::SkipToNextHeader() {
    std::streambuf& buffer = *in_.rdbuf();
    std::size_t matched = 0;
    // A plain restart is enough because 'C' occurs only at the start of the name, so no partial
    // match can hide the start of another. Matching is case-sensitive and stops right after the
    // colon.
    while (matched < kContentLength.size()) {
        const int c = buffer.sgetc();
        if (c == std::char_traits<char>::eof()) return false;
        if (static_cast<char>(c) == kContentLength[matched]) {
            ++matched;
            buffer.sbumpc();
        } else if (matched > 0) {
            matched = 0;  // this byte may start the next match: look at it again
        } else {
            buffer.sbumpc();
        }
    }
    return true;
}

bool FrameReader::Discard(std::size_t bytes) {
    std::array<char, 64 * 1024> chunk{};
    while (bytes > 0) {
        const std::streamsize want =
            static_cast<std::streamsize>(std::min<std::size_t>(bytes, chunk.size()));
        const std::streamsize got = in_.rdbuf()->sgetn(chunk.data(), want);
        if (got <= 0) return false;
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

Frame FrameReader::Next() {
    // After a bad block the header's name is consumed while searching for it.
    bool nameTaken = false;
    if (resync_) {
        resync_ = false;
        if (!SkipToNextHeader()) return {};
        nameTaken = true;
    }
    std::optional<std::size_t> length;
    std::string problem;
    std::string line;
    bool sawHeader = false;
    for (;;) {
        const Line read = ReadHeaderLine(line);
        if (read == Line::End) return {};
        if (nameTaken) {
            // SkipToNextHeader consumed the name, so it is put back: a remaining " 12" reads as
            // "Content-Length: 12".
            line.insert(0, kContentLength);
            nameTaken = false;
        }
        // Counted as a header so that the blank line after it still ends the block and the whole
        // block is consumed.
        if (read == Line::TooLong) {
            sawHeader = true;
            problem = "header line longer than " + std::to_string(kMaxHeaderLine) + " bytes";
            continue;
        }
        if (line.empty()) {
            // Blank lines between messages are tolerated.
            if (!sawHeader) continue;
            break;
        }
        sawHeader = true;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (problem.empty()) problem = "header line without ':'";
            continue;
        }
        const std::string_view name = TrimSpaces(std::string_view(line).substr(0, colon));
        const std::string_view value = TrimSpaces(std::string_view(line).substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            // A later Content-Length replaces an earlier one, but a problem already recorded still
            // makes the block bad.
            length = ParseLength(value);
            if (!length && problem.empty()) problem = "bad Content-Length: " + std::string(value);
        }
    }
    if (problem.empty() && !length) problem = "no Content-Length header";
    if (!problem.empty()) {
        // The body length is unknown, so the next call scans forward for a header rather than
        // reading the body as headers.
        resync_ = true;
        return {Frame::Kind::BadHeader, {}, problem};
    }
    if (*length > maxBodyBytes_) {
        // The oversized body is skipped so the next call starts at the following header; a stream
        // that ends first gives a default Frame.
        if (!Discard(*length)) return {};
        return {Frame::Kind::TooLarge,
                {},
                "message of " + std::to_string(*length) + " bytes, more than the " +
                    std::to_string(maxBodyBytes_) + " allowed"};
    }
    // Read in chunks: a header may promise more than the stream holds, and
    // the room is only taken as the bytes arrive.
    Frame frame{Frame::Kind::Message, {}, {}};
    std::array<char, 64 * 1024> chunk{};
    while (frame.body.size() < *length) {
        const std::size_t want = std::min(chunk.size(), *length - frame.body.size());
        const std::streamsize got =
            in_.rdbuf()->sgetn(chunk.data(), static_cast<std::streamsize>(want));
        // The stream ended before the promised length, so the partial body is dropped.
        if (got <= 0) return {};
        frame.body.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return frame;
}

// E.g. body "{}" is written as "Content-Length: 2", then CR LF CR LF, then "{}", and is flushed so
// a reader sees it at once.
void WriteFrame(std::ostream& out, std::string_view body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n";
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
}

}  // namespace tavrin::rpc
