/*
 * Routes the controller's external I/O to the four port panels. An output sets the panel's value
 * and returns 0, and an input reads the panel's value. A port outside the panel range, or one
 * whose panel slot is still null, swallows writes and reads as 0.
 */
#include "desktop/panels/bridge.h"

namespace tavrin {

IPortPanel* PortBridge::PanelFor(Word port) const {
    // Subtraction in unsigned arithmetic: any port below 65537 wraps far out.
    const UWord index = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
    // Example: port 65539 gives index 2, the third panel. Port 65536 wraps to the largest unsigned
    // value and fails the test.
    return index < kPanelCount ? panels_[index] : nullptr;
}

Word PortBridge::ExternalOutput(Controller&, Word port, Word value) {
    if (IPortPanel* panel = PanelFor(port)) panel->SetValue(value);
    return 0;
}

Word PortBridge::ExternalInput(Controller&, Word port, Word) {
    IPortPanel* panel = PanelFor(port);
    return panel != nullptr ? panel->GetValue() : 0;
}

void PortBridge::Install(Controller& controller) {
    controller.SetIoCallbacks(
        [this](Controller& c, Word port, Word value) { return ExternalOutput(c, port, value); },
        [this](Controller& c, Word port, Word zero) { return ExternalInput(c, port, zero); });
}

}  // namespace tavrin
