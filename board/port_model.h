// The state of one port panel: the selected view, the port value and what the
// view's widgets show (toggle bits, field text, LED value, segment pattern).
//
// The worker thread's OUT and IN work on this model directly under the panel's
// lock, so an OUT is complete before the next instruction and an IN sees the
// view as it is at that moment, without waiting for the GUI thread. The GUI
// thread mirrors the user's clicks and typing into it at once, and repaints the
// widgets from it at frame rate when Generation() has moved on.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "word/word.h"

namespace tavrin {

enum class PortMode : int {
    Taster = 0,
    Leds = 1,
    SevenSegment = 2,
    SevenSegmentBcd = 3,
    Direct = 4,
};
inline constexpr int kPortModeCount = 5;

// What the panel's widgets are to show.
struct PortView {
    PortMode shownMode = PortMode::Taster;
    UWord toggles = 0;       // bit k: toggle k is down
    std::string directText;  // the "Direct" field
    Word leds = 0;           // the value on the LED canvas
    Word segments = 0;       // the pattern on the segment canvas
};

class PortModel {
  public:
    PortModel() = default;
    PortModel(const PortModel&) = delete;
    PortModel& operator=(const PortModel&) = delete;

    // OUT: a value that differs from the port value is always pushed into the
    // visible view; the same value again changes nothing.
    void SetValue(Word v);
    // IN: the pending push first, else the input views' state.
    Word GetValue();
    // What the next IN would read, without taking it: the user's input so far.
    Word InputValue() const;
    // The port value as it stands, and putting one back as it was at a
    // moment travelled to: shown in the visible view, as an OUT shows it.
    Word Value() const;
    void Restore(Word v);
    // A view change: shows the new view and pushes the value into it; a mode
    // outside 0 to 4 is ignored.
    void SelectMode(int mode);
    // The "X" button: passes through the five views, returns to the selected
    // one and pushes the value into it, dropping unread input.
    void Redisplay();

    // The user's input, mirrored from the widgets on the GUI thread.
    void UserToggle(int bit, bool down);
    void UserText(std::string text);

    PortView Snapshot() const;
    PortMode Mode() const;
    // Counts the changes of the view; the GUI repaints when it has moved on.
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  private:
    void ShowView(PortMode mode);
    void Refresh(bool force);
    void Push();
    void Pull();
    void Changed() { generation_.fetch_add(1, std::memory_order_release); }

    mutable std::recursive_mutex lock_;
    PortMode mode_ = PortMode::Taster;
    PortMode shownMode_ = PortMode::Taster;
    Word value_ = 0;
    // Starts equal to value_: a new panel is settled, so toggles set before a
    // run are read by the program's first IN instead of being wiped by a push.
    Word lastShown_ = 0;
    PortView view_;
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace tavrin
