// A real reader of value change dumps reads ours: GTKWave's vcd2fst turns each
// dump into GTKWave's own format, fst2vcd writes that back out, and the values
// read back must be the run's, time by time. A broken dump must fail the same
// check, or the check would prove nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/timeline/run_events.h"
#include "timeline/vcd_writer.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

using test::At;
using test::BoardPort;
using test::Enter;
using test::Out;
using test::Return;
using test::Start;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value as read back: unsigned decimal, or "x" for any unknown bit.
std::string Canonical(const std::string& bits) {
    if (bits.find_first_not_of("01") != std::string::npos) return "x";
    return std::to_string(std::stoull(bits, nullptr, 2));
}

// fst2vcd's output as "#t" lines, each followed by the changes at t as
// "name value", sorted, since the reader orders a time's changes its own way.
std::string Listing(const std::string& vcd) {
    std::istringstream in(vcd);
    std::map<std::string, std::string> names;  // identifier -> wire
    std::string token;
    const auto skipToEnd = [&] {
        while (in >> token && token != "$end") {
        }
    };
    while (in >> token && token != "$enddefinitions") {
        if (token == "$var") {
            std::string type;
            std::string width;
            std::string id;
            std::string name;
            in >> type >> width >> id >> name;
            names[id] = name;
        }
        if (token.starts_with("$")) skipToEnd();
    }
    skipToEnd();
    std::string listing;
    std::vector<std::string> group;
    const auto endGroup = [&] {
        std::sort(group.begin(), group.end());
        for (const std::string& change : group) listing += change + "\n";
        group.clear();
    };
    const auto nameOf = [&](const std::string& id) {
        const auto found = names.find(id);
        return found == names.end() ? "undeclared" : found->second;
    };
    while (in >> token) {
        if (token.starts_with("#")) {
            endGroup();
            listing += token + "\n";
        } else if (token.starts_with("$")) {
            continue;  // $dumpvars and its $end
        } else if (token.starts_with("b") || token.starts_with("B")) {
            std::string id;
            in >> id;
            group.push_back(nameOf(id) + " " + Canonical(token.substr(1)));
        } else {
            group.push_back(nameOf(token.substr(1)) + " " + Canonical(token.substr(0, 1)));
        }
    }
    endGroup();
    return listing;
}

class VcdConsumer : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrin-vcd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a command in the test's directory; its complaint, if it failed or wrote to stderr.
    std::string Complaint(const std::string& command) {
        const std::string line = "cd '" + dir_.string() + "' && " + command + " 2> '" +
                                 (dir_ / "err.txt").string() + "'";
        const int status = std::system(line.c_str());
        const std::string errors = ReadAll(dir_ / "err.txt");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return command + " failed (" + std::to_string(status) + "): " + errors;
        if (!errors.empty()) return command + " complained: " + errors;
        return {};
    }

    // What vcd2fst read of the dump, as fst2vcd writes it back; or why it could not.
    std::string ReadBack(const std::string& dump) {
        std::ofstream(dir_ / "run.vcd", std::ios::binary) << dump;
        fs::remove(dir_ / "run.fst");
        if (std::string complaint =
                Complaint(std::string("'") + TAVRIN_VCD2FST + "' run.vcd run.fst > /dev/null");
            !complaint.empty())
            return complaint;
        if (std::string complaint =
                Complaint(std::string("'") + TAVRIN_FST2VCD + "' run.fst > back.vcd");
            !complaint.empty())
            return complaint;
        return Listing(ReadAll(dir_ / "back.vcd"));
    }

    fs::path dir_;
};

std::string Dump(const std::vector<RunEvent>& events, std::uint64_t endStep,
                 std::int64_t endTimeUs) {
    VcdWriter writer;
    writer.Add(events);
    std::ostringstream out;
    EXPECT_TRUE(writer.Finish(endStep, endTimeUs, out));
    return out.str();
}

constexpr const char* kShortRunRead =
    "#0\n"
    "depth 0\nline_1 0\nline_3 0\nport0 0\nport_a 5\nport_b 0\nport_c 0\nport_d 4294967295\n"
    "#4\nport_a 6\n"
    "#6\nport_b 7\n"
    "#8\nport0 42\n"
    "#10\ndepth 1\nline_3 1\n"
    "#12\ndepth 2\nline_1 1\n"
    "#15\ndepth 1\nline_1 0\n"
    "#18\ndepth 0\nline_3 0\n"
    "#2021\nport_a 9\n"
    "#2025\n";

TEST_F(VcdConsumer, ReadsAShortRun) {
    EXPECT_EQ(ReadBack(Dump(test::ShortRun(), 25, 2025)), kShortRunRead);
}

TEST_F(VcdConsumer, ReadsNestedLinesAndAFault) {
    const std::vector<RunEvent> events = {
        Start(0, 1),
        Start(1, 2),
        Start(2, 3),
        Start(3, 4),
        Enter(0, 511, 1),
        Return(1, 511, 0),
        Out(3, ports::kUser, -7),
        Enter(5, 0, 1),
        Enter(6, 2, 2),
        Return(9, 2, 1),
        Return(12, 0, 0),
        test::FaultAt(20, 17, FaultKind::DataOutsideMemory),
    };
    EXPECT_EQ(ReadBack(Dump(events, 20, 20)),
              "#0\n"
              "depth 1\nline_0 0\nline_2 0\nline_511 1\nport0 0\n"
              "port_a 1\nport_b 2\nport_c 3\nport_d 4\n"
              "#1\ndepth 0\nline_511 0\n"
              "#3\nport0 4294967289\n"
              "#5\ndepth 1\nline_0 1\n"
              "#6\ndepth 2\nline_2 1\n"
              "#9\ndepth 1\nline_2 0\n"
              "#12\ndepth 0\nline_0 0\n"
              "#20\n");
}

TEST_F(VcdConsumer, ReadsALongRun) {
    // Port A counts up every microsecond, the user sets Port B every 1000.
    constexpr int kSteps = 20'000;
    std::vector<RunEvent> events;
    std::string expected = "#0\ndepth 0\nport0 0\nport_a 0\nport_b 0\nport_c 0\nport_d 0\n";
    for (int i = 1; i <= kSteps; ++i) {
        const auto step = static_cast<std::uint64_t>(i);
        events.push_back(Out(step, BoardPort(0), i));
        // Appended piece by piece: GCC 12 misreads a literal + a string as an overlapping copy.
        expected += '#';
        expected += std::to_string(i);
        expected += "\nport_a ";
        expected += std::to_string(i);
        expected += '\n';
        if (i % 1000 == 0) {
            events.push_back(test::Input(step, 1, i / 1000));
            expected += "port_b ";
            expected += std::to_string(i / 1000);
            expected += '\n';
        }
    }
    expected += '#';
    expected += std::to_string(kSteps + 5);
    expected += '\n';
    EXPECT_EQ(ReadBack(Dump(events, kSteps + 5, kSteps + 5)), expected);
}

TEST_F(VcdConsumer, ABrokenDumpFailsTheCheck) {
    const std::string good = Dump(test::ShortRun(), 25, 2025);
    ASSERT_EQ(ReadBack(good), kShortRunRead);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string broken = good;
        const std::size_t at = broken.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return broken.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string dump;
    } cases[] = {
        {"without the end of the definitions", replaced("$enddefinitions $end\n", "")},
        {"with a change to an undeclared wire", replaced("b110 !\n", "b110 ~\n")},
        {"with a wire declared twice",
         replaced("$var wire 32 \" port_b $end", "$var wire 32 ! port_b $end")},
        {"with a time going back", replaced("#2021\n", "#7\n")},
        {"cut short", good.substr(0, good.find("#12\n"))},
    };
    for (const auto& c : cases) EXPECT_NE(ReadBack(c.dump), kShortRunRead) << c.name;
}

}  // namespace
}  // namespace tavrin
