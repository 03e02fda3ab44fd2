/*
 * Keeps one panel's port value and its widgets' contents in step, under a recursive lock shared by
 * the worker's OUT and IN and the GUI's input. mode_ is the selected view, shownMode_ the one the
 * widgets show, and lastShown_ the value last pushed. While value_ differs from lastShown_ a push
 * is pending; once they match, the view holds the user's input and a refresh pulls it into value_.
 * Pushes, view switches and user edits bump the generation so the GUI repaints.
 */
#include "board/port_model.h"

#include "board/digit_patterns.h"
#include "word/word_text.h"

namespace tavrin {

void PortModel::SetValue(Word v) {
    std::lock_guard guard(lock_);
    // Returning only when nothing is pending keeps an identical OUT from overwriting the user's
    // unread input.
    if (v == value_ && v == lastShown_) return;
    // Pushed outright: with lastShown left to decide, a value that happened to
    // equal a stale lastShown would be read back from the widgets and lost.
    value_ = v;
    Push();
    lastShown_ = value_;
}

Word PortModel::GetValue() {
    std::lock_guard guard(lock_);
    Refresh(false);
    return value_;
}

Word PortModel::InputValue() const {
    std::lock_guard guard(lock_);
    // While a push is pending or the selected view is not yet shown, the widgets are not consulted
    // and the next IN gets value_ itself.
    if (mode_ != shownMode_ || value_ != lastShown_) return value_;
    switch (shownMode_) {
        case PortMode::Taster:
            return static_cast<Word>(view_.toggles);
        case PortMode::Direct:
            return NumberValue(view_.directText);
        default:
            return value_;  // the display views hold no input
    }
}

Word PortModel::Value() const {
    std::lock_guard guard(lock_);
    return value_;
}

void PortModel::Restore(Word v) {
    std::lock_guard guard(lock_);
    value_ = v;
    Push();
    lastShown_ = value_;
}

void PortModel::SelectMode(int mode) {
    if (mode < 0 || mode >= kPortModeCount) return;
    std::lock_guard guard(lock_);
    const auto m = static_cast<PortMode>(mode);
    if (m == mode_) return;
    mode_ = m;
    Refresh(true);
}

void PortModel::Redisplay() {
    std::lock_guard guard(lock_);
    const PortMode selected = mode_;
    // ShowView overwrites mode_, so the selected mode is saved first and shown last.
    for (int m = 0; m < kPortModeCount; ++m) ShowView(static_cast<PortMode>(m));
    ShowView(selected);
    // Always a push, whatever the value: the user's unread input is dropped
    // and the panel is left settled, so later input is not wiped by a push
    // left pending.
    Push();
    lastShown_ = value_;
}

void PortModel::UserToggle(int bit, bool down) {
    if (bit < 0 || bit > 31) return;
    std::lock_guard guard(lock_);
    // The range check above keeps the shift defined; e.g. bit 3 pressed down on toggles 0 gives 8.
    const UWord mask = UWord{1} << bit;
    const UWord toggles = down ? (view_.toggles | mask) : (view_.toggles & ~mask);
    // An unchanged toggle leaves the generation alone, so no repaint is asked for.
    if (toggles == view_.toggles) return;
    view_.toggles = toggles;
    Changed();
}

void PortModel::UserText(std::string text) {
    std::lock_guard guard(lock_);
    if (text == view_.directText) return;
    view_.directText = std::move(text);
    Changed();
}

PortView PortModel::Snapshot() const {
    std::lock_guard guard(lock_);
    return view_;
}

PortMode PortModel::Mode() const {
    std::lock_guard guard(lock_);
    return mode_;
}

void PortModel::ShowView(PortMode mode) {
    mode_ = mode;
    // mode_ is always set, but the generation moves only when the shown view really changes.
    if (shownMode_ == mode) return;
    shownMode_ = mode;
    view_.shownMode = mode;
    Changed();
}

void PortModel::Refresh(bool force) {
    if (mode_ != shownMode_) {
        ShowView(mode_);
        // Without force a switch made at IN time stops here: value_ is returned unchanged and
        // lastShown_ is kept, so a pending push is still pending at the next refresh.
        if (!force) return;
        Push();
        lastShown_ = value_;
        return;
    }
    if (value_ != lastShown_) {
        Push();
    } else {
        Pull();
    }
    lastShown_ = value_;
}

void PortModel::Push() {
    switch (shownMode_) {
        case PortMode::Taster:
            view_.toggles = static_cast<UWord>(value_);
            break;
        case PortMode::Leds:
            view_.leds = value_;
            break;
        case PortMode::SevenSegment:
            view_.segments = value_;
            break;
        case PortMode::SevenSegmentBcd:
            // Only the low hex digit is shown, e.g. 26 (0x1A) draws entry 10 of DigitPatterns.
            view_.segments = Dec2BcdPattern(value_);
            break;
        case PortMode::Direct:
            view_.directText = DecimalText(value_);
            break;
    }
    Changed();
}

void PortModel::Pull() {
    switch (shownMode_) {
        case PortMode::Taster:
            value_ = static_cast<Word>(view_.toggles);
            break;
        case PortMode::Direct:
            value_ = NumberValue(view_.directText);
            break;
        default:
            break;  // the display views hold no input
    }
}

}  // namespace tavrin
