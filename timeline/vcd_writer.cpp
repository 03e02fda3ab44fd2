/*
 * Turns a run's events into a value change dump. AddOne gathers each wire's value for the current
 * time in Wire::now. When the time moves on, EndTime writes only the wires that changed, under a
 * "#t" stamp, into the body. The first EndTime instead freezes the gathered values as start
 * values. Finish ends the last time, then writes the header, the declarations, $dumpvars from the
 * start values, and finally the body, held in pending_ or the temporary file; after it, AddOne and
 * Finish do nothing.
 */
#include "timeline/vcd_writer.h"

#include <algorithm>

#include "board/board.h"
#include "machine/port_map.h"

namespace tavrin {

namespace {

// The fixed wires' indices follow the board ports', in the order the constructor names them.
constexpr std::size_t kPort0Wire = ports::kBoardPorts;
constexpr std::size_t kDepthWire = kPort0Wire + 1;
// The body goes to its file in pieces of about this size.
constexpr std::size_t kBodyPiece = std::size_t{1} << 16;

// "#t\n". Texts here are appended piece by piece: GCC 12 misreads a literal
// + a string as an overlapping copy.
std::string Stamp(std::int64_t time) {
    std::string stamp = "#";
    stamp += std::to_string(time);
    stamp += '\n';
    return stamp;
}

}  // namespace

// The initializers rely on the members' declared order: failed_ reads body_, which reads
// inMemory_.
VcdWriter::VcdWriter(VcdBody body)
    : inMemory_(body == VcdBody::Memory),
      body_(inMemory_ ? nullptr : std::tmpfile()),
      failed_(!inMemory_ && body_ == nullptr) {
    for (const char* name : {"port_a", "port_b", "port_c", "port_d", "port0", "depth"})
        wires_.push_back({name});
}

void VcdWriter::Add(std::span<const RunEvent> events) {
    for (const RunEvent& event : events) AddOne(event);
}

void VcdWriter::AddOne(const RunEvent& event) {
    if (spent_) return;
    // An earlier time is clamped, so stamps never go back: events at 5, 3, 7 are taken at 5, 5, 7.
    const std::int64_t time = std::max(event.timeUs, time_);
    // Events within one time only overwrite now, so each wire's last value at that time is the one
    // kept.
    if (time != time_) {
        EndTime();
        time_ = time;
    }
    switch (event.kind) {
        case RunEventKind::PortWrite:
        case RunEventKind::PortInput:
        case RunEventKind::PortStart:
            // For kUser, only the program's writes move port0; its input and start events are
            // dropped.
            if (const auto index = BoardIndex(event.subject)) {
                Set(*index, event.value);
            } else if (event.subject == ports::kUser && event.kind == RunEventKind::PortWrite) {
                Set(kPort0Wire, event.value);
            }
            break;
        case RunEventKind::Enter: {
            // open counts nested entries of one line: Enter, Enter, Return leaves open 1 and the
            // wire at 1.
            Line& line = LineOf(event.subject);
            ++line.open;
            Set(line.wire, 1);
            Set(kDepthWire, event.value);
            break;
        }
        case RunEventKind::Return: {
            Line& line = LineOf(event.subject);
            // A Return with no open entry keeps open at 0 instead of wrapping.
            if (line.open > 0) --line.open;
            Set(line.wire, line.open > 0 ? 1 : 0);
            Set(kDepthWire, event.value);
            break;
        }
        case RunEventKind::Answer:
        case RunEventKind::Tick:
        case RunEventKind::Delay:
        case RunEventKind::Stop:
        case RunEventKind::Fault:
        case RunEventKind::Clock:
            break;
    }
}

VcdWriter::Line& VcdWriter::LineOf(Word number) {
    // A new line gets a wire at the end of wires_, so indices already handed out never move.
    const auto [line, added] = lines_.try_emplace(number);
    if (added) {
        line->second.wire = wires_.size();
        Wire wire{"line_", 1};
        wire.name += std::to_string(number);
        wires_.push_back(std::move(wire));
    }
    return line->second;
}

void VcdWriter::EndTime() {
    if (!started_) {
        // Time 0's values are the start values; a line first seen later starts at 0.
        for (Wire& wire : wires_) wire.start = wire.written = wire.now;
        started_ = true;
        return;
    }
    std::string group;
    for (std::size_t i = 0; i < wires_.size(); ++i) {
        Wire& wire = wires_[i];
        // A wire set and set back within one time writes nothing.
        if (wire.now == wire.written) continue;
        group += ChangeLine(wire, wire.now, i);
        wire.written = wire.now;
    }
    // A time with no changes gets no stamp.
    if (group.empty()) return;
    WriteBody(Stamp(time_));
    WriteBody(group);
    lastStamp_ = time_;
}

void VcdWriter::WriteBody(std::string_view text) {
    pending_ += text;
    // Memory mode keeps everything; otherwise pending_ is flushed once it reaches kBodyPiece, and
    // cleared even after a failure.
    if (inMemory_ || pending_.size() < kBodyPiece) return;
    if (!failed_ &&
        std::fwrite(pending_.data(), 1, pending_.size(), body_.get()) != pending_.size())
        failed_ = true;
    pending_.clear();
}

bool VcdWriter::Finish(std::uint64_t endStep, std::int64_t endTimeUs, std::ostream& out) {
    if (spent_) return false;
    spent_ = true;
    // A run that ends at time 0 leaves all its values in the start values.
    EndTime();
    const std::int64_t end = std::max(endTimeUs, time_);
    // Last change at 40 and endTimeUs 30 give end 40, which equals lastStamp_, so no stamp is
    // added.
    if (end > lastStamp_) WriteBody(Stamp(end));

    out << "$comment tavrin run of " << endStep << " steps $end\n"
        << "$timescale 1 us $end\n"
        << "$scope module tavrin $end\n";
    // The fixed wires first, then the lines by number.
    const auto declare = [&](std::size_t i) {
        out << "$var wire " << wires_[i].width << ' ' << Identifier(i) << ' ' << wires_[i].name
            << " $end\n";
    };
    for (std::size_t i = 0; i <= kDepthWire; ++i) declare(i);
    // Lines are declared in map order, by number, not in the order they first came.
    for (const auto& [number, line] : lines_) declare(line.wire);
    out << "$upscope $end\n"
        << "$enddefinitions $end\n"
        << "#0\n"
        << "$dumpvars\n";
    for (std::size_t i = 0; i <= kDepthWire; ++i) out << ChangeLine(wires_[i], wires_[i].start, i);
    for (const auto& [number, line] : lines_)
        out << ChangeLine(wires_[line.wire], wires_[line.wire].start, line.wire);
    out << "$end\n";

    if (failed_) return false;
    if (inMemory_) {
        out << pending_;
        pending_.clear();
        return static_cast<bool>(out);
    }
    if (std::fwrite(pending_.data(), 1, pending_.size(), body_.get()) != pending_.size())
        return false;
    pending_.clear();
    // The body was written from the start; rewinding lets it be read back whole.
    std::rewind(body_.get());
    char piece[4096];
    for (std::size_t read; (read = std::fread(piece, 1, sizeof piece, body_.get())) > 0;)
        out.write(piece, static_cast<std::streamsize>(read));
    return !std::ferror(body_.get()) && static_cast<bool>(out);
}

std::string VcdWriter::Identifier(std::size_t wire) {
    // Printable characters but '$', which starts the format's keywords.
    constexpr char kFirst = '!';
    // Printable '!' to '~' are 94 characters; leaving out '$' gives 93 digits, least significant
    // first.
    constexpr std::size_t kDigits = '~' - '!';
    std::string id;
    do {
        char digit = static_cast<char>(kFirst + wire % kDigits);
        // Digits from '$' up move one place: 3 becomes '%', and 93 becomes "!\"".
        if (digit >= '$') ++digit;
        id += digit;
        wire /= kDigits;
    } while (wire > 0);
    return id;
}

std::string VcdWriter::ChangeLine(const Wire& wire, Word value, std::size_t index) {
    std::string line;
    if (wire.width == 1) {
        line += value != 0 ? '1' : '0';
    } else {
        // The binary digits without leading zeros, as the format allows.
        auto bits = static_cast<UWord>(value);
        // The bits are taken lowest first and then reversed with the 'b': 6 gives "011b", then
        // "b110".
        do {
            line += static_cast<char>('0' + (bits & 1));
            bits >>= 1;
        } while (bits != 0);
        line += 'b';
        std::reverse(line.begin(), line.end());
        line += ' ';
    }
    line += Identifier(index);
    line += '\n';
    return line;
}

}  // namespace tavrin
