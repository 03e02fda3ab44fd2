// The external I/O bridge: the controller's output and input callbacks, which
// connect the ports 65537 to 65540 to Port A to Port D and ignore all others.
#pragma once

#include <array>

#include "desktop/panels/port_panel.h"
#include "machine/controller.h"

namespace tavrin {

inline constexpr Word kPortA = 65537;
inline constexpr int kPanelCount = 4;

class PortBridge {
  public:
    // The panels may be attached after the callbacks are installed, but
    // before the first run; no run may be in progress while they change.
    void Attach(const std::array<IPortPanel*, kPanelCount>& panels) { panels_ = panels; }

    Word ExternalOutput(Controller& controller, Word port, Word value);
    Word ExternalInput(Controller& controller, Word port, Word zero);

    // Installs ExternalOutput and ExternalInput; the bridge must outlive the
    // controller's runs.
    void Install(Controller& controller);

  private:
    IPortPanel* PanelFor(Word port) const;

    std::array<IPortPanel*, kPanelCount> panels_{};
};

}  // namespace tavrin
