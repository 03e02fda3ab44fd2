// Travel and step back in a long full-speed run, timed: a program runs on the
// worker for some seconds on the host's clock, then the machine travels to
// random steps of it and steps back, and each is timed. Prints the median,
// the 95th percentile and the worst, beside the targets (travel 100 ms, step
// back 1 ms at the 95th percentile), and the process's peak memory; exits
// with 1 when a target is missed. "flood" runs a program that takes a new
// answer from port 0 and writes it to Port A every turn instead: the input
// log and the event record at their bounds, for the memory they hold.
//   travel_bench [SECONDS] [TRAVELS] [busy|flood]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "machine/controller.h"

namespace {

using tavrin::Controller;
using tavrin::Word;
using Clock = std::chrono::steady_clock;

// Memory, registers and the stack keep changing: variables, a call and a return.
void LoadBusyLoop(Controller& c) {
    c.Clear();
    for (const auto& [opcode, operand] :
         std::initializer_list<std::pair<int, Word>>{{tavrin::OP_LDAD, 12},
                                                     {tavrin::OP_ADDU, 3},
                                                     {tavrin::OP_STAD, 12},
                                                     {tavrin::OP_MULU, 7},
                                                     {tavrin::OP_STAD, 13},
                                                     {tavrin::OP_CALL, 7},
                                                     {tavrin::OP_JMP, -1},
                                                     {tavrin::OP_STOP, 0},
                                                     {tavrin::OP_LDAD, 13},
                                                     {tavrin::OP_XORU, 0x5A5A},
                                                     {tavrin::OP_STAD, 14},
                                                     {tavrin::OP_RET, 0},
                                                     {tavrin::OP_VAR, 1},
                                                     {tavrin::OP_VAR, 0},
                                                     {tavrin::OP_VAR, 0}}) {
        c.WriteInstruction(opcode, operand);
    }
}

// Every IN from port 0 a new number, every OUT a new value on Port A.
void LoadFlood(Controller& c) {
    c.Clear();
    for (const auto& [opcode, operand] :
         std::initializer_list<std::pair<int, Word>>{{tavrin::OP_IOPTU, tavrin::ports::kUser},
                                                     {tavrin::OP_IN, 0},
                                                     {tavrin::OP_IOPTU, tavrin::ports::kPortA},
                                                     {tavrin::OP_OUT, 0},
                                                     {tavrin::OP_JMP, -1}}) {
        c.WriteInstruction(opcode, operand);
    }
}

class Counting final : public tavrin::UserConsole {
  public:
    std::optional<Word> AskNumber() override { return next_++; }
    void ShowNumber(Word) override {}

  private:
    Word next_ = 0;
};

struct Figures {
    double median;
    double p95;
    double worst;
};

Figures Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

template <class Work>
double Milliseconds(Work work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int travels = argc > 2 ? std::atoi(argv[2]) : 200;
    const bool flood = argc > 3 && std::strcmp(argv[3], "flood") == 0;
    Controller controller(1024);
    Counting console;
    controller.Io().SetConsole(&console);
    if (flood) {
        LoadFlood(controller);
    } else {
        LoadBusyLoop(controller);
    }
    controller.Run();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    controller.Stop();
    controller.Wait();
    const std::uint64_t end = controller.RecordedSteps();
    std::printf("recorded: %.1f s, %llu steps (%.0f M/s), travel reaches back to step %llu\n",
                seconds, static_cast<unsigned long long>(end),
                static_cast<double>(end) / seconds / 1e6,
                static_cast<unsigned long long>(controller.EarliestStep()));

    // The first step back after the run, then more.
    std::vector<double> back;
    for (int i = 0; i < 1000; ++i) back.push_back(Milliseconds([&] { controller.StepBack(); }));
    const double first = back.front();

    std::mt19937_64 random(1);
    std::vector<double> travel;
    for (int i = 0; i < travels; ++i) {
        const std::uint64_t earliest = controller.EarliestStep();
        const std::uint64_t step = earliest + random() % (end - earliest + 1);
        travel.push_back(Milliseconds([&] { controller.Travel(step); }));
        // Step back from each place travelled to.
        for (int j = 0; j < 5 && controller.StepCount() > 0; ++j)
            back.push_back(Milliseconds([&] { controller.StepBack(); }));
    }
    const Figures t = Of(travel);
    const Figures b = Of(back);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "travel to a random step: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms "
        "(target: 95th percentile under 100 ms)\n",
        t.median, t.p95, t.worst);
    std::printf(
        "step back: first after the run %.3f ms; median %.4f ms, 95th percentile %.4f ms, "
        "worst %.3f ms (target: under 1 ms)\n",
        first, b.median, b.p95, b.worst);
    std::printf("peak memory: %.1f MiB (target: under 64 MiB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return t.p95 < 100.0 && b.p95 < 1.0 && first < 1.0 && usage.ru_maxrss < 64 * 1024 ? 0 : 1;
}
