/*
 * Carries out IN and OUT on the port chosen by SelectPort or SelectPortFrom, sending each port
 * number to the console, the cell array, the fixed system ports, the interrupt devices or the
 * external device. Reads from outside pass through FromOutside, which hands live values to the
 * tape or, while replaying, returns the recorded ones. Cells keep a used flag and a first-use list
 * that UsedCells, RestoreCells and ClearCells walk.
 */
#include "machine/io_unit.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace tavrin {

namespace {

// A clock reading is mixed in with four random_device draws, so units built at different moments
// start different sequences.
std::mt19937 SeededGenerator() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       static_cast<unsigned>(
                           std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return std::mt19937(seed);
}

}  // namespace

Word HostTicks() {
    // steady_clock counts from the host's start on the platforms we build for.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<Word>(static_cast<UWord>(static_cast<std::uint64_t>(ms.count())));
}

Word HostSecondsSince1970() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // localtime_r splits the time into local fields and timegm reads them back as UTC, so the zone
    // offset is added: at UTC+2 the result is the true count plus 7200.
    const std::time_t asUtc = timegm(&local);
    return static_cast<Word>(static_cast<UWord>(static_cast<std::uint64_t>(asUtc)));
}

// The cell array is indexed by port number directly, so it has kLastCell + 1 slots and slot 0 is
// never a cell.
IoUnit::IoUnit(MachineState& state, StoppableWait& wait)
    : state_(state),
      wait_(wait),
      cells_(std::make_unique<std::array<Word, ports::kLastCell + 1>>()),
      random_(SeededGenerator()) {}

Word IoUnit::In() {
    state_.akku.Set(ReadPort(port_));
    return kDone;
}

Word IoUnit::Out() {
    WritePort(port_, state_.akku.Get());
    return kDone;
}

Word IoUnit::Cell(Word port) const {
    return IsCell(port) ? (*cells_)[static_cast<std::size_t>(port)] : 0;
}

void IoUnit::SetCell(Word port, Word value) {
    if (IsCell(port)) (*cells_)[static_cast<std::size_t>(port)] = value;
}

std::vector<std::pair<Word, Word>> IoUnit::UsedCells() const {
    std::vector<std::pair<Word, Word>> used;
    used.reserve(usedPorts_.size());
    for (const Word port : usedPorts_) used.emplace_back(port, Cell(port));
    // Pairs compare by port first, and each port appears once, so values never decide the order.
    std::sort(used.begin(), used.end());
    return used;
}

// The flag keeps usedPorts_ free of duplicates; callers check IsCell first, since the port indexes
// used_ directly.
void IoUnit::MarkUsed(Word port) {
    if (used_[static_cast<std::size_t>(port)]) return;
    used_[static_cast<std::size_t>(port)] = true;
    usedPorts_.push_back(port);
}

// Clearing first sends every cell missing from the list back to 0 and unused; a port listed twice
// keeps its last value.
void IoUnit::RestoreCells(const std::vector<std::pair<Word, Word>>& cells) {
    ClearCells();
    for (const auto& [port, value] : cells) {
        if (!IsCell(port)) continue;
        MarkUsed(port);
        SetCell(port, value);
    }
}

void IoUnit::ClearCells() {
    for (const Word port : usedPorts_) {
        used_[static_cast<std::size_t>(port)] = false;
        SetCell(port, 0);
    }
    usedPorts_.clear();
}

Word IoUnit::ReadPort(Word port) {
    // Port 0 is checked before the cell range; a replay returns the recorded answer without asking
    // the console, and a missing console still records its 0.
    if (port == ports::kUser) {
        return FromOutside(port, [this] {
            if (console_ == nullptr) return 0;
            if (tape_ != nullptr) tape_->Waiting();
            const Word answer = console_->AskNumber().value_or(0);  // no answer reads 0
            if (tape_ != nullptr) tape_->Waited();
            return answer;
        });
    }
    if (IsCell(port)) {
        MarkUsed(port);
        return Cell(port);
    }
    switch (port) {
        case ports::kConstantOne:
            return 1;
        case ports::kTicks:
            return FromOutside(port, [this] { return ClockNow(); });
        case ports::kDateTime:
            return FromOutside(port, [this] {
                return clock_ != nullptr ? clock_->SecondsSince1970() : HostSecondsSince1970();
            });
        case ports::kRandom:
            // The random port never reaches the tape: replays repeat it only through the generator
            // state kept by RandomState and SetRandomState.
            return static_cast<Word>(random_() >> 1);  // 0 to 2147483647
        default:
            break;
    }
    if (devices_ != nullptr && InterruptDevices::IsDevicePort(port)) return devices_->Read(port);
    // Any other number up to kLastSystem is an unassigned system port: it reads 0 and is not
    // taped.
    if (!ports::IsExternal(port)) return 0;
    return FromOutside(port,
                       [this, port] { return external_ != nullptr ? external_->Read(port) : 0; });
}

void IoUnit::WritePort(Word port, Word value) {
    // Asked only where it matters: a write to a cell needs no tape.
    const auto replaying = [this] { return tape_ != nullptr && tape_->Replaying(); };
    if (port == ports::kUser) {
        // Gone over again, a message already shown is not shown twice.
        if (tape_ != nullptr) tape_->Wrote(port, value);
        if (console_ != nullptr && !replaying()) {
            if (tape_ != nullptr) tape_->Waiting();
            console_->ShowNumber(value);
            if (tape_ != nullptr) tape_->Waited();
        }
        return;
    }
    if (IsCell(port)) {
        MarkUsed(port);
        SetCell(port, value);
        return;
    }
    if (port == ports::kDelay) {
        // A negative count waits 0 ms; a stop request ends the wait at once.
        if (value <= 0) return;
        // A positive count is recorded before the replay check, so a replay reports it again but
        // neither waits nor notifies the observer.
        if (tape_ != nullptr) tape_->Delayed(value);
        // Gone over again, the time has passed already; the timer's ticks
        // come from the recording.
        if (replaying()) return;
        if (tape_ != nullptr) tape_->Waiting();
        // An installed clock takes the delay even when delays are disabled; the host sleep happens
        // only with delayEnabled_ set.
        if (clock_ != nullptr) {
            clock_->Delay(value);
        } else if (delayEnabled_) {
            wait_.SleepUnlessStopped(std::chrono::milliseconds(value));
        }
        if (tape_ != nullptr) tape_->Waited();
        if (clockObserver_ != nullptr) clockObserver_->DelayEnded();
        return;
    }
    if (devices_ != nullptr && InterruptDevices::IsDevicePort(port)) {
        // The current clock reading goes with the write, so a timer the program sets counts from
        // this moment.
        devices_->Write(port, value, ClockNow());
        if (port == ports::kTimer && clockObserver_ != nullptr) clockObserver_->TimerChanged();
        return;
    }
    if (!ports::IsExternal(port)) return;
    if (external_ != nullptr) {
        // Gone over again, the panel takes the value without it being
        // reported as a write a second time.
        if (replaying()) {
            external_->Restore(port, value);
        } else {
            external_->Write(port, value);
        }
    }
    if (tape_ != nullptr) tape_->Wrote(port, value);
}

}  // namespace tavrin
