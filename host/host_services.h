// What the host's own files share about the service table: the table every module
// receives, and the note of whom the host is serving while control is inside a module.
#pragma once

#include "panel_host.h"
#include "panel_services.h"

namespace host {

// Services carry no context of their own, so the host notes it before every call it
// makes into a module.
struct PanelHost::Context {
    PanelHost* host = nullptr;
    LoadedModule* module = nullptr;
    PlacedGauge* gauge = nullptr; // nullptr while a module's init or deinit runs
};

// The table written into every loaded module's import entry 0; it lives as long as the
// program.
PanelServices& service_table();

// Notes whom the host serves for as long as the scope lives, and restores the note it
// found when it ends, so calls into modules may nest.
class ServiceScope {
public:
    ServiceScope(PanelHost* host, LoadedModule* module, PlacedGauge* gauge);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

private:
    PanelHost::Context saved_;
};

} // namespace host
