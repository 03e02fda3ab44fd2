// A run's value change dump (IEEE 1364 VCD), for waveform viewers: written as
// the run goes, fed its events, and finished at the run's end.
//
// The dump: "$timescale 1 us $end", one scope "tavrin" with the 32-bit wires
// port_a to port_d (the port's value, from the program's OUT or the user's
// input; the start values at time 0), port0 (the last value written to port
// 0) and depth (the handlers' nesting depth), and a 1-bit line_N for every
// interrupt line entered (or returned from) in the run, 1 from entry to
// return. A time's changes come under one "#t", each wire's last value at that
// time and only if it differs from the one before (a handler entered and
// left within one microsecond leaves no pulse); the dump ends with a stamp
// at the run's end. No date or version, only integers written one fixed way:
// the same events give the same bytes, wherever it runs.
//
// The lines are known only as the run goes, yet the header declares every
// wire before the first change. So the body goes to a temporary file as it
// is written, and Finish writes the header, the start values and then the
// body: memory holds one value per wire, however long the run. Where there
// is no file system (the browser's module) the body waits in memory instead;
// the dump's bytes are the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "machine/run_events.h"
#include "word/word.h"

namespace tavrin {

// Where the body waits for Finish.
enum class VcdBody : std::uint8_t { TemporaryFile, Memory };

class VcdWriter {
  public:
    explicit VcdWriter(VcdBody body = VcdBody::TemporaryFile);

    // Events in the order the run saw them; a time before one fed already is
    // taken as that one.
    void Add(std::span<const RunEvent> events);
    // Writes the dump to `out`, ending with a stamp at `endTimeUs` (or at the
    // last change, if that is later); the steps are named in its comment.
    // False if the body could not be kept or `out` failed: the dump is not whole.
    // The writer is spent afterwards.
    bool Finish(std::uint64_t endStep, std::int64_t endTimeUs, std::ostream& out);

  private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    struct Wire {
        std::string name;
        int width = 32;
        Word start = 0;    // the value at time 0, for $dumpvars
        Word written = 0;  // the value the dump last gave it
        Word now = 0;      // its value at the time being gathered
    };

    bool inMemory_ = false;
    std::unique_ptr<std::FILE, CloseFile> body_;
    std::string pending_;  // body text not yet in the file; all of it in memory
    bool failed_ = false;
    bool spent_ = false;
    // port_a to port_d, port0, depth, then the lines in the order they came.
    std::vector<Wire> wires_;
    struct Line {
        std::size_t wire = 0;
        std::uint32_t open = 0;  // entries not yet returned from
    };
    std::map<Word, Line> lines_;
    std::int64_t time_ = 0;  // the time being gathered
    bool started_ = false;   // time 0 is over: changes go to the body
    std::int64_t lastStamp_ = 0;

    void AddOne(const RunEvent& event);
    void Set(std::size_t wire, Word value) { wires_[wire].now = value; }
    Line& LineOf(Word line);
    // Ends the time being gathered: its changes into the body, or time 0's into the start values.
    void EndTime();
    void WriteBody(std::string_view text);
    static std::string Identifier(std::size_t wire);
    static std::string ChangeLine(const Wire& wire, Word value, std::size_t index);
};

}  // namespace tavrin
