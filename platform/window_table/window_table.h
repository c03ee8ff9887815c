// What every backend keeps of its windows and surfaces, and the questions the platform answers
// from it. A backend's record derives from WindowState and adds only its own handles and extras;
// the table owns the records (their addresses stay put while they live, so a backend may hand
// one to a callback).
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace love::platform::window_table {

struct WindowState {
    bool isSurface = false;
    NativeHandle parent = 0;  // a surface's top-level window
    NativeHandle owner = 0;   // a top-level window's owner (0: unowned)
    Rect rect;                // top-level: outer rectangle as asked; surface: in the parent's client area
    WindowStyle style;
    bool visible = false;  // its own flag: a surface may be visible in a hidden window
    bool minimised = false;
    bool maximised = false;
    bool enabled = true;
    bool colourKeyed = false;
    std::uint32_t keyRgb = 0x00FFFFFF;   // the colour key, 0x00RRGGBB
    std::vector<NativeHandle> surfaces;  // of a top-level window, topmost first

    // Starts (or changes) the colour key, given as a COLORREF (0x00BBGGRR).
    void setColourKey(std::uint32_t colorref);
    std::uint32_t colourKeyColorref() const;
};

// Where a surface was, for its window to redo once it is gone.
struct Vacated {
    NativeHandle window = 0;  // 0: no surface went
    Rect area;                // in the window's client area
    bool wasVisible = false;
};

template <typename Record>
class WindowTable {
    static_assert(std::is_base_of_v<WindowState, Record>);
    using Map = std::map<NativeHandle, Record>;

public:
    // A surface's record, to be completed by the backend and added.
    static Record newSurface(NativeHandle parent, Rect rect, bool visible) {
        Record record;
        record.isSurface = true;
        record.parent = parent;
        record.rect = rect;
        record.visible = visible;
        return record;
    }

    Record* find(NativeHandle handle) {
        const auto found = records_.find(handle);
        return found == records_.end() ? nullptr : &found->second;
    }
    const Record* find(NativeHandle handle) const {
        const auto found = records_.find(handle);
        return found == records_.end() ? nullptr : &found->second;
    }
    bool contains(NativeHandle handle) const { return records_.contains(handle); }
    // One that must be there (a surface listed by its window).
    Record& at(NativeHandle handle) { return records_.at(handle); }
    const Record& at(NativeHandle handle) const { return records_.at(handle); }

    // A surface is put under its parent's surfaces, below those made before it (the first one
    // made lies on top); the parent must be a top-level window of the table.
    Record& add(NativeHandle handle, Record record = {}) {
        Record& added = records_.insert_or_assign(handle, std::move(record)).first->second;
        if (added.isSurface) {
            if (Record* parent = find(added.parent)) parent->surfaces.push_back(handle);
        }
        return added;
    }
    // Drops the record; a surface leaves its window's list. Its own surfaces and owned windows
    // are the caller's to drop first.
    void erase(NativeHandle handle) {
        const Record* record = find(handle);
        if (record == nullptr) return;
        if (record->isSurface) {
            if (Record* parent = find(record->parent)) std::erase(parent->surfaces, handle);
        }
        records_.erase(handle);
    }
    // Drops a window or surface with all it takes along: the windows it owns (each with what it
    // takes), then its surfaces, then itself; drop(handle, record) is called for each just before
    // its record goes.
    template <typename Drop>
    Vacated remove(NativeHandle handle, Drop&& drop) {
        Record* record = find(handle);
        if (record == nullptr) return {};
        const Vacated vacated = record->isSurface ? Vacated{record->parent, record->rect, record->visible} : Vacated{};
        for (const NativeHandle owned : ownedBy(handle)) remove(owned, drop);
        for (const NativeHandle surface : surfacesOf(handle)) {
            drop(surface, at(surface));
            erase(surface);
        }
        if (Record* still = find(handle)) {
            drop(handle, *still);
            erase(handle);
        }
        return vacated;
    }
    void clear() { records_.clear(); }

    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    // --- the questions ---
    bool isWindow(NativeHandle handle) const {  // a live top-level window
        const Record* record = find(handle);
        return record != nullptr && !record->isSurface;
    }
    Rect rect(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr ? record->rect : Rect{};
    }
    bool visible(NativeHandle handle) const {  // its own flag
        const Record* record = find(handle);
        return record != nullptr && record->visible;
    }
    bool onScreen(NativeHandle handle) const {  // visible, and so is its window
        const Record* record = find(handle);
        if (record == nullptr || !record->visible) return false;
        return !record->isSurface || onScreen(record->parent);
    }
    bool isMinimised(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr && record->minimised;
    }
    bool isMaximised(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr && record->maximised;
    }
    bool isEnabled(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr && record->enabled;
    }
    // False when there is no such window or surface.
    bool enable(NativeHandle handle, bool enabled) {
        Record* record = find(handle);
        if (record == nullptr) return false;
        record->enabled = enabled;
        return true;
    }
    NativeHandle ownerOf(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr ? record->owner : 0;
    }
    // An owner that is a live top-level window, else 0 (unowned).
    NativeHandle validOwner(NativeHandle owner) const { return isWindow(owner) ? owner : 0; }
    // The top-level windows it owns, in handle order.
    std::vector<NativeHandle> ownedBy(NativeHandle handle) const {
        std::vector<NativeHandle> owned;
        for (const auto& [other, record] : records_) {
            if (!record.isSurface && record.owner == handle) owned.push_back(other);
        }
        return owned;
    }
    // The surfaces of a top-level window, topmost first.
    std::vector<NativeHandle> surfacesOf(NativeHandle handle) const {
        const Record* record = find(handle);
        return record != nullptr ? record->surfaces : std::vector<NativeHandle>{};
    }
    // A surface's top-level window, or the window itself; null when there is neither.
    Record* topLevelOf(NativeHandle handle) {
        Record* record = find(handle);
        return record != nullptr && record->isSurface ? find(record->parent) : record;
    }

private:
    Map records_;
};

}  // namespace love::platform::window_table
