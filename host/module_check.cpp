/*
 * Validates a module's exported Linkage and ImportTable before the host follows them. check_module
 * reads both symbols, requires the panel-services import, and checks the Linkage header, its
 * routines and its null-terminated gauge list. It then hands each gauge to a Checker, which checks
 * that every record lies inside the image and is aligned and that routines point into executable
 * segments. The Checker walks each element tree depth first, listing nodes in visit order and
 * refusing cycles, unknown kinds and over-long lists; every failure throws std::runtime_error
 * through refuse.
 */
#include "module_check.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace host {

namespace {

// Throws with the fault's text; [[noreturn]] lets callers such as text() and check_mouse_list end
// without a return statement.
[[noreturn]] void refuse(const std::string& what) {
    throw std::runtime_error(what);
}

class Checker {
public:
    explicit Checker(const ModuleImage& file) : file_(file) {}

    // The record's first `size` bytes, by default all of it.
    template <typename T>
    T* record(T* pointer, const std::string& what, std::size_t size = sizeof(T)) {
        // holds() requires all `size` bytes to fit in one segment; a smaller size, as for the
        // Linkage header, checks only the leading fields.
        if (pointer == nullptr || !file_.holds(pointer, size)) refuse(what + " lies outside the module");
        // A compiler places every record on its boundary; reading one off it is undefined.
        if (reinterpret_cast<std::uintptr_t>(pointer) % alignof(T) != 0) refuse(what + " is misaligned");
        return pointer;
    }

    // A routine passes when its address lies in an executable segment; an optional routine may be
    // null, a required one may not.
    template <typename Routine>
    void routine(Routine pointer, const std::string& what, bool optional = false) {
        if (pointer == nullptr && optional) return;
        if (pointer == nullptr || !file_.holds_code(reinterpret_cast<const void*>(pointer))) {
            refuse(what + " is not a routine of the module");
        }
    }

    // Each character's address is checked before it is read, so a name running off the image is
    // refused rather than read. With limit 64 a name of 64 characters has its terminator at index
    // 64, which the loop never reaches, so names hold at most 63 characters.
    std::string text(const char* pointer, std::size_t limit, const std::string& what) {
        for (std::size_t i = 0; i < limit; ++i) {
            record(pointer + i, what);
            if (pointer[i] == '\0') return std::string(pointer, i);
        }
        refuse(what + " is not terminated within " + std::to_string(limit) + " characters");
    }

    // Walks a NULL-terminated pointer list and returns its entries.
    template <typename T>
    std::vector<T*> list(T** pointer, std::size_t limit, const std::string& what) {
        std::vector<T*> entries;
        for (std::size_t i = 0;; ++i) {
            // Up to `limit` entries plus the terminating null are read: with limit 16, index 16
            // may still hold the null, while a non-null entry there leads to index 17 and a
            // refusal.
            if (i > limit) refuse(what + " is not terminated within " + std::to_string(limit) + " entries");
            T* entry = *record(pointer + i, what);
            if (entry == nullptr) return entries;
            entries.push_back(entry);
        }
    }

    // Checks one gauge's seven required lifecycle routines, then for version 700 the full header,
    // its optional callback and its mouse-area list, and finally walks the element tree from the
    // element in the root slot.
    void gauge(CheckedGauge& gauge) {
        GaugeHeader* header = gauge.header;
        const std::string where = "gauge \"" + gauge.name + "\"";
        routine(header->routines.query, where + " query routine");
        routine(header->routines.install, where + " install routine");
        routine(header->routines.initialize, where + " initialize routine");
        routine(header->routines.update, where + " update routine");
        routine(header->routines.generate, where + " generate routine");
        routine(header->routines.draw, where + " draw routine");
        routine(header->routines.kill, where + " kill routine");
        if (!gauge.version_610) {
            record(header, where + " header");
            routine(header->callback, where + " callback", true);
            check_mouse_list(file_, record(header->mouse_areas, where + " mouse-area list"));
        }
        ElementHeader* root = *record(header->root_slot, where + " root-element slot");
        record(root, where + " root element");
        if (root->kind != ELEMENT_STATIC) refuse(where + " root element is not a static element");
        std::map<ElementHeader*, bool> on_path; // true while the element is an ancestor
        walk(gauge, root, 0, 0, on_path, where);
    }

private:
    void walk(CheckedGauge& gauge, ElementHeader* element, int step, int depth, std::map<ElementHeader*, bool>& on_path,
              const std::string& where) {
        // try_emplace marks the element as on the path; a repeat visit to an element still on the
        // path is a cycle, while one already finished is a shared child, listed once and not
        // walked again.
        auto [it, first_visit] = on_path.try_emplace(element, true);
        if (!first_visit) {
            if (it->second) refuse(where + " element tree has a cycle");
            return; // a shared child, already listed
        }
        // MAX_ELEMENTS caps the elements listed across the whole tree; the element's index in that
        // list names it in messages.
        if (gauge.elements.size() >= MAX_ELEMENTS) refuse(where + " has more than " + std::to_string(MAX_ELEMENTS) + " elements");
        const std::string what = where + " element " + std::to_string(gauge.elements.size());
        element_record(gauge, element, what);
        gauge.elements.push_back({element, step, depth});
        if (element->next_elements != nullptr) {
            auto children = list(element->next_elements, MAX_CHILDREN, what + " next-element list");
            for (std::size_t i = 0; i < children.size(); ++i) {
                record(children[i], what + " child");
                // step counts along the chain of first children from the root (root 0, its first
                // child 1, that child's first child 2); every other child and everything below it
                // gets -1.
                walk(gauge, children[i], step >= 0 && i == 0 ? step + 1 : -1, depth + 1, on_path, where);
            }
        }
        // Cleared after the children, so later visits see a finished element rather than an
        // ancestor.
        it->second = false;
    }

    // Checks the element at the size of its kind's record, using the 610 layout for version-610
    // gauges; string, slider, moving and sprite elements are refused in version-610 gauges.
    // Optional callbacks must lie in code; the owner field and the zero-keyed failure list are
    // then checked for every kind.
    void element_record(const CheckedGauge& gauge, ElementHeader* element, const std::string& what) {
        const bool v610 = gauge.version_610;
        switch (element->kind) {
        case ELEMENT_STATIC:
            v610 ? (void)record(reinterpret_cast<StaticElement610*>(element), what)
                 : (void)record(reinterpret_cast<StaticElement*>(element), what);
            break;
        case ELEMENT_NEEDLE:
            if (v610) {
                auto* needle = record(reinterpret_cast<NeedleElement610*>(element), what);
                routine(needle->callback, what + " callback", true);
                calibration(needle->calibration, needle->calibration_count, what);
            } else {
                auto* needle = record(reinterpret_cast<NeedleElement*>(element), what);
                routine(needle->callback, what + " callback", true);
                calibration(needle->calibration, needle->calibration_count, what);
            }
            break;
        case ELEMENT_ICON:
            if (v610) {
                auto* icon = record(reinterpret_cast<IconElement610*>(element), what);
                routine(icon->callback, what + " callback", true);
                pictures(icon->picture_count, what);
            } else {
                auto* icon = record(reinterpret_cast<IconElement*>(element), what);
                routine(icon->callback, what + " callback", true);
                pictures(icon->picture_count, what);
            }
            break;
        case ELEMENT_STRING: {
            if (v610) refuse(what + " is of a kind a version-610 gauge cannot have");
            auto* string = record(reinterpret_cast<StringElement*>(element), what);
            routine(string->callback, what + " callback", true);
            // strnlen returning the array's full size means no terminator lies within the fixed
            // font_name field.
            if (strnlen(string->font_name, sizeof string->font_name) == sizeof string->font_name) {
                refuse(what + " font name is not terminated");
            }
            break;
        }
        case ELEMENT_SLIDER:
            if (v610) refuse(what + " is of a kind a version-610 gauge cannot have");
            record(reinterpret_cast<SliderElement*>(element), what);
            break;
        case ELEMENT_MOVING: {
            if (v610) refuse(what + " is of a kind a version-610 gauge cannot have");
            auto* moving = record(reinterpret_cast<MovingElement*>(element), what);
            routine(moving->callback_x, what + " x callback", true);
            routine(moving->callback_y, what + " y callback", true);
            break;
        }
        case ELEMENT_SPRITE: {
            if (v610) refuse(what + " is of a kind a version-610 gauge cannot have");
            auto* sprite = record(reinterpret_cast<SpriteElement*>(element), what);
            routine(sprite->callback_x, what + " x callback", true);
            routine(sprite->callback_y, what + " y callback", true);
            routine(sprite->callback_rotation, what + " rotation callback", true);
            break;
        }
        default:
            refuse(what + " has unknown kind " + std::to_string(static_cast<u32>(element->kind)));
        }
        // An element must point back at the header of the gauge it was reached from.
        if (element->gauge != gauge.header) refuse(what + " names another gauge as its owner");
        if (element->failures != nullptr) {
            // Failure records are read up to one whose key is 0; at most MAX_FAILURE_RECORDS
            // records may precede it.
            for (std::size_t i = 0;; ++i) {
                if (i > MAX_FAILURE_RECORDS) refuse(what + " failure list is not terminated");
                if (record(element->failures + i, what + " failure list")->key == 0) break;
            }
        }
    }

    // A null table with no entries means no calibration; otherwise both must be present, with 1 to
    // MAX_CALIBRATION_ENTRIES entries lying wholly inside one segment.
    void calibration(const NonlinearityEntry* table, u32 count, const std::string& what) {
        if (table == nullptr && count == 0) return;
        if (table == nullptr || count == 0 || count > MAX_CALIBRATION_ENTRIES) {
            refuse(what + " calibration table and entry count disagree");
        }
        if (!file_.holds(table, sizeof(NonlinearityEntry) * count)) refuse(what + " calibration table lies outside the module");
    }

    // An icon needs 1 to MAX_PICTURES pictures.
    void pictures(u32 count, const std::string& what) {
        if (count == 0 || count > MAX_PICTURES) refuse(what + " has " + std::to_string(count) + " pictures");
    }

    const ModuleImage& file_;
};

} // namespace

// Walks the list to MOUSE_END, checking each entry's place and function and that parent and
// parent-end entries nest. PARENT, CHILD, PARENT_END, END passes and returns 4, the count
// including END; a CHILD before any PARENT, or END with a parent still open, is refused.
std::size_t check_mouse_list(const ModuleImage& file, const MouseRect* areas) {
    int open_parents = 0;
    for (std::size_t i = 0; i < MAX_MOUSE_ENTRIES; ++i) {
        if (areas == nullptr || !file.holds(areas + i, sizeof(MouseRect))) refuse("mouse-area list lies outside the module");
        const MouseRect& area = areas[i];
        if (area.function != nullptr && !file.holds_code(reinterpret_cast<const void*>(area.function))) {
            refuse("mouse area " + std::to_string(i) + " function is not a routine of the module");
        }
        switch (area.type) {
        case MOUSE_PARENT: ++open_parents; break;
        case MOUSE_CHILD:
            if (open_parents == 0) refuse("mouse area " + std::to_string(i) + " is a child outside any parent");
            break;
        case MOUSE_PARENT_END:
            if (--open_parents < 0) refuse("mouse area " + std::to_string(i) + " closes a parent that is not open");
            break;
        case MOUSE_END:
            if (open_parents != 0) refuse("mouse-area list ends with a parent still open");
            return i + 1;
        default: refuse("mouse area " + std::to_string(i) + " has unknown type " + std::to_string(static_cast<u32>(area.type)));
        }
    }
    refuse("mouse-area list is not terminated within " + std::to_string(MAX_MOUSE_ENTRIES) + " entries");
}

CheckedModule check_module(const ModuleImage& file) {
    Checker check(file);
    CheckedModule module;
    module.linkage = static_cast<LinkageRecord*>(file.symbol("Linkage"));
    module.imports = static_cast<ImportTableRecord*>(file.symbol("ImportTable"));
    if (module.linkage == nullptr) refuse("exports no Linkage");
    if (module.imports == nullptr) refuse("exports no ImportTable");
    check.record(module.imports, "ImportTable");
    // The import table must hold the panel-services entry first and an id of 0 right after it.
    if (module.imports->entries[0].id != IMPORT_PANEL_SERVICES_ID || module.imports->entries[1].id != 0) {
        refuse("ImportTable does not ask for the panel services");
    }
    // The Linkage header first; the gauge list is read entry by entry below.
    check.record(module.linkage, "Linkage", offsetof(LinkageRecord, gauges));
    if (module.linkage->module_id != MODULE_ID) refuse("has module id " + std::to_string(module.linkage->module_id) + ", not 19 (0x13)");
    check.routine(module.linkage->module_init, "module init routine");
    check.routine(module.linkage->module_deinit, "module deinit routine");
    // At most MAX_GAUGES entries, one fewer than the Linkage's slots, leaving room for the null
    // that ends the list.
    auto headers = check.list(module.linkage->gauges, MAX_GAUGES, "Linkage gauge list");
    if (headers.empty()) refuse("lists no gauges");
    for (GaugeHeader* header : headers) {
        // Each header is first checked at the size of the GaugeHeader610 record so its version and
        // name can be read before the version is known.
        check.record(reinterpret_cast<GaugeHeader610*>(header), "gauge header");
        CheckedGauge gauge;
        gauge.header = header;
        if (header->version != GAUGE_VERSION_700 && header->version != GAUGE_VERSION_610) {
            refuse("gauge header has unknown version " + std::to_string(header->version));
        }
        gauge.version_610 = header->version == GAUGE_VERSION_610;
        gauge.name = check.text(header->name, MAX_NAME_LENGTH, "gauge name");
        check.gauge(gauge);
        module.gauges.push_back(std::move(gauge));
    }
    return module;
}

} // namespace host
