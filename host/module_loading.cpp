// Loading and unloading modules, placing their gauges on the panel and taking them off.
#include "host_services.h"

#include "element_binding.h"
#include "quoted_text.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace host {

namespace {

// Passed to text::escaped as the limit for the module path in refusal messages.
constexpr std::size_t MAX_QUOTED_PATH = 200;

// Lower-cases byte by byte with std::tolower, so module and gauge names match without regard to
// case.
std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

LoadedModule& PanelHost::load_module(const std::string& path) {
    auto module = std::make_unique<LoadedModule>();
    module->name = std::filesystem::path(path).stem().string();
    const std::string refusal = "module " + text::quoted(module->name) + " (" + text::escaped(path, MAX_QUOTED_PATH) + ") refused: ";
    try {
        // The image is checked twice: inert before loading through the callback, whose result is
        // dropped, and again on the loaded module, whose result is kept because its pointers point
        // into the loaded image.
        module->file = std::make_unique<ModuleFile>(path, [](const ModuleImage& image) { check_module(image); });
        module->records = check_module(*module->file);
    } catch (const std::exception& error) {
        throw ModuleError(refusal + error.what());
    }
    // Gauge names must be unique within the module; this comparison is exact, while place() later
    // looks gauges up ignoring case.
    for (auto& gauge : module->records.gauges) {
        auto same_name = [&](const CheckedGauge& other) { return &other != &gauge && other.name == gauge.name; };
        if (std::ranges::any_of(module->records.gauges, same_name)) throw ModuleError(refusal + "two gauges named \"" + gauge.name + "\"");
    }
    // find_module ignores case, so "Radio" and "radio" count as the same module.
    if (find_module(module->name) != nullptr) throw ModuleError(refusal + "a module of that name is already loaded");
    // Nothing in the module runs before the service table is in place.
    module->records.imports->entries[0].pointer = &service_table();
    modules_.push_back(std::move(module));
    call_module_init(*modules_.back(), true);
    return *modules_.back();
}

// Runs the module's init or deinit routine inside a ServiceScope naming the module and no gauge.
void PanelHost::call_module_init(LoadedModule& module, bool init) {
    ServiceScope scope(this, &module, nullptr);
    (init ? module.records.linkage->module_init : module.records.linkage->module_deinit)();
}

void PanelHost::unload_module(LoadedModule& module) {
    // This module's placed gauges are removed newest first, walking the index downward so erasures
    // in remove() do not shift entries still to visit.
    for (std::size_t i = placed_.size(); i-- > 0;) {
        if (placed_[i]->module == &module) remove(*placed_[i]);
    }
    // Deinit runs after every gauge is killed and before the module's file is released by the
    // erase below.
    call_module_init(module, false);
    // A name the module left published would point into unloaded memory.
    for (const std::string& name : sim_.drop_named_if([&](void* cell) { return module.file->holds(cell, 1); })) {
        faults_.push_back({module.name, "", "left the named variable \"" + name + "\" registered"});
    }
    std::erase_if(modules_, [&](const auto& m) { return m.get() == &module; });
}

LoadedModule* PanelHost::find_module(const std::string& name) {
    for (auto& module : modules_) {
        if (lower(module->name) == lower(name)) return module.get();
    }
    return nullptr;
}

// A name of 1 to MAX_NAME_LENGTH ASCII letters, digits, underscores or hyphens, with no slashes or
// dots, so it cannot leave the gauges folder.
bool is_plain_module_name(const std::string& name) {
    return !name.empty() && name.size() <= MAX_NAME_LENGTH &&
           std::ranges::all_of(name, [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

PlacedGauge& PanelHost::place(const std::string& module_and_gauge) {
    // The text splits at the first '!': "radio!altimeter" gives module "radio" and gauge
    // "altimeter".
    auto bang = module_and_gauge.find('!');
    if (bang == std::string::npos) throw ModuleError(text::quoted(module_and_gauge) + " is not of the form module!gauge");
    std::string module_name = module_and_gauge.substr(0, bang);
    // Panel files may come from anyone: only the gauges folder's own modules run.
    if (!is_plain_module_name(module_name)) {
        throw ModuleError("module name " + text::quoted(module_name) +
                          " is not a plain name (letters, digits, _ and -) of a module in the gauges folder");
    }
    LoadedModule* module = find_module(module_name);
    if (module == nullptr) {
        // A module not yet loaded is loaded from the gauges folder as its name plus
        // MODULE_FILE_SUFFIX.
        module = &load_module((std::filesystem::path(gauges_folder_) / (module_name + MODULE_FILE_SUFFIX)).string());
    }
    return place(*module, module_and_gauge.substr(bang + 1));
}

PlacedGauge& PanelHost::place(LoadedModule& module, const std::string& gauge_name) {
    auto found = std::ranges::find_if(module.records.gauges, [&](const CheckedGauge& g) { return lower(g.name) == lower(gauge_name); });
    if (found == module.records.gauges.end()) {
        throw ModuleError("module " + text::quoted(module.name) + " has no gauge " + text::quoted(gauge_name));
    }
    auto placed = std::make_unique<PlacedGauge>();
    PlacedGauge& gauge = *placed;
    gauge.module = &module;
    gauge.gauge = &*found;
    // Each checked node becomes an element state in drawing order, carrying its step, its depth
    // and the binding bind_element gives it.
    for (const auto& node : found->elements) {
        ElementState state;
        state.element = node.element;
        state.step = node.step;
        state.depth = node.depth;
        state.binding = bind_element(*node.element, found->version_610);
        gauge.elements.push_back(std::move(state));
    }
    if (!found->version_610) gauge.mouse_areas = found->header->mouse_areas;
    // The first element is the tree's root, the static face element; when the module has its
    // bitmap, that picture's size becomes the gauge's face size.
    const ElementHeader* face = gauge.elements.front().element;
    gauge.face_record.bitmap_id = face->bitmap_id;
    if (const Picture* picture = this->picture(module, face->bitmap_id)) {
        gauge.face_width = picture->width;
        gauge.face_height = picture->height;
        gauge.face_record.width = static_cast<u32>(picture->width);
        gauge.face_record.height = static_cast<u32>(picture->height);
    }
    placed_.push_back(std::move(placed));

    const LifecycleRoutines& routines = found->header->routines;
    ServiceScope scope(this, &module, &gauge);
    // Lifecycle order: query, install, the callback's install notice for version-700 gauges,
    // initialize, then generate, all inside the scope naming this gauge.
    routines.query();
    routines.install(0);
    if (!found->version_610 && found->header->callback) found->header->callback(found->header, SERVICE_INSTALL, 0);
    routines.initialize();
    routines.generate(0);
    return gauge;
}

void PanelHost::remove(PlacedGauge& gauge) {
    {
        // The kill notices run inside a scope naming the gauge, and that scope ends before the
        // gauge is erased.
        ServiceScope scope(this, gauge.module, &gauge);
        GaugeHeader* header = gauge.gauge->header;
        if (!gauge.gauge->version_610 && header->callback) header->callback(header, SERVICE_KILL, 0);
        header->routines.kill();
    }
    std::erase_if(placed_, [&](const auto& p) { return p.get() == &gauge; });
}

} // namespace host
