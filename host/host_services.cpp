// The service table modules call the host through, and the faults its misuse records.
#include "host_services.h"

#include "simvars.h"

#include <string>
#include <utility>

namespace host {

namespace {
constexpr u32 HOST_OK = 1;
constexpr u32 HOST_REFUSED = 0;
} // namespace

// The service table's entry points. Each element operation acts on the gauge being
// serviced, from its own header's root, whatever root the module passes: the shared
// lifecycle routines of a module always pass its first gauge's root. Every misuse is
// recorded as a fault of the calling module and answered with HOST_REFUSED.
struct Services {
    static thread_local PanelHost::Context current;

    // The gauge being serviced; nullptr, with a fault, while none is.
    static PlacedGauge* serviced_gauge(const char* service) {
        if (current.host == nullptr) return nullptr;
        if (current.gauge == nullptr) {
            current.host->fault(std::string(service) + " called while no gauge is being serviced");
        }
        return current.gauge;
    }

    // Succeeds for the serviced gauge: the host read its tree when it placed it.
    static u32 GAUGE_CALL query_elements(ElementHeader*) {
        return serviced_gauge("query_elements") ? HOST_OK : HOST_REFUSED;
    }

    // Hands a version-610 face its bitmap record.
    static u32 GAUGE_CALL install_elements(ElementHeader*, u32) {
        PlacedGauge* gauge = serviced_gauge("install_elements");
        if (gauge == nullptr) return HOST_REFUSED;
        if (gauge->gauge->version_610) {
            auto* face = reinterpret_cast<StaticElement610*>(gauge->elements.front().element);
            face->bitmap_record = &gauge->face_record;
        }
        return HOST_OK;
    }

    // The next update places every needle at once.
    static u32 GAUGE_CALL initialize_elements(ElementHeader*) {
        PlacedGauge* gauge = serviced_gauge("initialize_elements");
        if (gauge == nullptr) return HOST_REFUSED;
        for (ElementState& state : gauge->elements) state.needle_started = false;
        return HOST_OK;
    }

    // Every element's state follows its variables and callbacks, in tree order.
    static u32 GAUGE_CALL update_elements(ElementHeader*) {
        PlacedGauge* gauge = serviced_gauge("update_elements");
        if (gauge == nullptr) return HOST_REFUSED;
        for (ElementState& state : gauge->elements) current.host->update_element(state, gauge->unpowered);
        return HOST_OK;
    }

    // Nothing to regenerate: the host draws from the element states.
    static u32 GAUGE_CALL generate_elements(ElementHeader*, u32) {
        return serviced_gauge("generate_elements") ? HOST_OK : HOST_REFUSED;
    }

    // Every element's visibility follows its flags and failures.
    static u32 GAUGE_CALL draw_elements(ElementHeader*) {
        PlacedGauge* gauge = serviced_gauge("draw_elements");
        if (gauge == nullptr) return HOST_REFUSED;
        for (ElementState& state : gauge->elements) current.host->draw_element(state);
        return HOST_OK;
    }

    // The records keep no pointer into the host: readout buffers and the face record.
    static u32 GAUGE_CALL kill_elements(ElementHeader*) {
        PlacedGauge* gauge = serviced_gauge("kill_elements");
        if (gauge == nullptr) return HOST_REFUSED;
        for (ElementState& state : gauge->elements) {
            if (state.binding.readout != nullptr) state.binding.readout->text = nullptr;
        }
        if (gauge->gauge->version_610) {
            reinterpret_cast<StaticElement610*>(gauge->elements.front().element)->bitmap_record = nullptr;
        }
        return HOST_OK;
    }

    // The version-610 mouse services take the list the gauge hands over; it must be the
    // serviced gauge's own header and face record.
    static PlacedGauge* mouse_owner(const char* service, MouseRect* areas, GaugeHeader* header) {
        PlacedGauge* gauge = serviced_gauge(service);
        if (gauge == nullptr) return nullptr;
        if (header != gauge->gauge->header) {
            current.host->fault(std::string(service) + " names a gauge other than the one being serviced");
            return nullptr;
        }
        if (!gauge->gauge->version_610) {
            current.host->fault(std::string(service) + " called by a version-700 gauge");
            return nullptr;
        }
        try {
            check_mouse_list(*gauge->module->file, areas);
        } catch (const std::exception& error) {
            current.host->fault(std::string(service) + ": " + error.what());
            return nullptr;
        }
        return gauge;
    }

    // The gauge's clicks and help go to the checked list from now on.
    static u32 GAUGE_CALL install_mouse_areas(MouseRect* areas, GaugeHeader* header, void* record_plus_4) {
        PlacedGauge* gauge = mouse_owner("install_mouse_areas", areas, header);
        if (gauge == nullptr) return HOST_REFUSED;
        if (record_plus_4 != reinterpret_cast<char*>(&gauge->face_record) + 4) {
            current.host->fault("install_mouse_areas got a face bitmap record the host did not hand out");
            return HOST_REFUSED;
        }
        gauge->mouse_areas = areas;
        return HOST_OK;
    }

    // The list's functions answer clicks until it is unregistered.
    static u32 GAUGE_CALL register_mouse_areas(MouseRect* areas, GaugeHeader* header) {
        PlacedGauge* gauge = mouse_owner("register_mouse_areas", areas, header);
        if (gauge == nullptr) return HOST_REFUSED;
        gauge->mouse_areas = areas;
        gauge->mouse_registered = true;
        return HOST_OK;
    }

    // No function of the list is called after this returns.
    static u32 GAUGE_CALL unregister_mouse_areas(MouseRect* areas, GaugeHeader* header) {
        PlacedGauge* gauge = mouse_owner("unregister_mouse_areas", areas, header);
        if (gauge == nullptr) return HOST_REFUSED;
        gauge->mouse_registered = false;
        return HOST_OK;
    }

    // The event has changed the simulation state before this returns.
    static u32 GAUGE_CALL send_key_event(u32 event, u32 value) {
        if (current.host == nullptr) return HOST_REFUSED;
        if (!current.host->sim_.perform_event(event, value)) {
            current.host->fault("send_key_event with unknown event " + std::to_string(event));
            return HOST_REFUSED;
        }
        return HOST_OK;
    }

    // Names and cells must lie in the calling module: the host keeps them past the call.
    static bool module_text(const char* text, std::string& out) {
        const ModuleImage& file = *current.module->file;
        for (std::size_t i = 0; i < MAX_NAME_LENGTH; ++i) {
            if (!file.holds(text + i, 1)) return false;
            if (text[i] == '\0') {
                out.assign(text, i);
                return true;
            }
        }
        return false;
    }

    // Other gauges find the module's cell by the name until it is withdrawn.
    static u32 GAUGE_CALL register_named_var(void* cell, u32 type, const char* name) {
        if (serviced_gauge("register_named_var") == nullptr) return HOST_REFUSED;
        std::string text;
        if (!module_text(name, text) || !current.module->file->holds(cell, sizeof(u32))) {
            current.host->fault("register_named_var with a name or cell outside the module");
            return HOST_REFUSED;
        }
        if (type != NAMED_VAR_TYPE_CELL) {
            current.host->fault("register_named_var \"" + text + "\" with unknown type " + std::to_string(type));
            return HOST_REFUSED;
        }
        return current.host->sim_.register_named(text, cell) ? HOST_OK : HOST_REFUSED;
    }

    // One registration of the name is withdrawn.
    static u32 GAUGE_CALL unregister_named_var(const char* name) {
        if (serviced_gauge("unregister_named_var") == nullptr) return HOST_REFUSED;
        std::string text;
        if (!module_text(name, text)) {
            current.host->fault("unregister_named_var with a name outside the module");
            return HOST_REFUSED;
        }
        current.host->sim_.unregister_named(text);
        return HOST_OK;
    }

    // The record, or nullptr with a fault when it does not lie in the calling module.
    static ModuleVar* module_var(const char* service, ModuleVar* var) {
        if (current.host == nullptr) return nullptr;
        if (current.module == nullptr || !current.module->file->holds(var, sizeof(ModuleVar))) {
            current.host->fault(std::string(service) + " with a record outside the module");
            return nullptr;
        }
        return var;
    }

    // The record carries its variable's reading type and current value.
    static u32 GAUGE_CALL initialize_module_var(ModuleVar* var) {
        if (module_var("initialize_module_var", var) == nullptr) return HOST_REFUSED;
        const SimVarInfo* info = find_simvar(var->id);
        var->type = info ? static_cast<u32>(info->reading) : 0;
        current.host->refresh(*var, FailureAction::NONE);
        return HOST_OK;
    }

    // The record carries its variable's current value.
    static u32 GAUGE_CALL lookup_module_var(ModuleVar* var) {
        if (module_var("lookup_module_var", var) == nullptr) return HOST_REFUSED;
        current.host->refresh(*var, FailureAction::NONE);
        return HOST_OK;
    }

    // Slots no module may call: each records the slot number as a fault of the module.
    template <std::size_t Slot>
    static u32 GAUGE_CALL forbidden_slot() {
        if (current.host != nullptr) current.host->fault("called service slot " + std::to_string(Slot) + ", which no gauge may call");
        return HOST_REFUSED;
    }

    template <std::size_t... Slots>
    static void fill_forbidden(PanelServices& table, std::index_sequence<Slots...>) {
        ((reinterpret_cast<UnusedServiceSlot*>(&table)[Slots] = &forbidden_slot<Slots>), ...);
    }

    static PanelServices make_table() {
        PanelServices table{};
        fill_forbidden(table, std::make_index_sequence<PANEL_SERVICE_SLOTS>{});
        table.query_elements = query_elements;
        table.install_elements = install_elements;
        table.initialize_elements = initialize_elements;
        table.update_elements = update_elements;
        table.generate_elements = generate_elements;
        table.draw_elements = draw_elements;
        table.kill_elements = kill_elements;
        table.install_mouse_areas = install_mouse_areas;
        table.register_mouse_areas = register_mouse_areas;
        table.unregister_mouse_areas = unregister_mouse_areas;
        table.send_key_event = send_key_event;
        table.register_named_var = register_named_var;
        table.initialize_module_var = initialize_module_var;
        table.lookup_module_var = lookup_module_var;
        table.unregister_named_var = unregister_named_var;
        return table;
    }
};

thread_local PanelHost::Context Services::current;

PanelServices& service_table() {
    static PanelServices table = Services::make_table();
    return table;
}

ServiceScope::ServiceScope(PanelHost* host, LoadedModule* module, PlacedGauge* gauge) : saved_(Services::current) {
    Services::current = {host, module, gauge};
}

ServiceScope::~ServiceScope() { Services::current = saved_; }

void PanelHost::fault(const std::string& what) {
    const Context& current = Services::current;
    faults_.push_back({current.module ? current.module->name : std::string(),
                       current.gauge ? current.gauge->name() : std::string(), what});
}

} // namespace host
