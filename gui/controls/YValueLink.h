#pragma once

// The state of a control that either the control owns or that lives in a
// variable of the control's owner: an own value, the value in use (the own
// one or the owner's variable) and a changed flag that every write through
// the link sets. Buttons, check boxes and bar-meter layers keep their state
// in such links, so a dialog can bind a control straight to a setting.
// Threads: the GUI thread.
template <typename T> class YValueLink {
public:
    // A link that holds its own value; set says whether it carries one.
    explicit YValueLink(T initial = T(), bool set = false) noexcept : own(initial), changed(set) {}
    // A link to the owner's variable, which must outlive the control.
    static YValueLink To(T* variable) noexcept {
        YValueLink link;
        if (variable) link.current = variable;
        return link;
    }
    YValueLink(const YValueLink& other) noexcept
        : own(other.own), current(other.IsOwn() ? &own : other.current), changed(other.changed) {}
    YValueLink& operator=(const YValueLink& other) noexcept {
        own = other.own;
        current = other.IsOwn() ? &own : other.current;
        changed = other.changed;
        return *this;
    }

    T Get() const noexcept { return *current; }
    void Set(T value) noexcept {
        *current = value;
        changed = true;
    }
    bool IsOwn() const noexcept { return current == &own; }
    bool IsChanged() const noexcept { return changed; }
    void ClearChanged() noexcept { changed = false; }
    T* Target() noexcept { return current; }

    // Takes another link by the binding rule: a link to another variable
    // makes this one use that variable; an own link that is set copies its
    // value into the variable in use; an own link that is not set returns to
    // the own value. Whether anything changed.
    bool Bind(const YValueLink& other) noexcept {
        if (!other.IsOwn()) {
            if (current == other.current) return false;
            current = other.current;
            return true;
        }
        if (other.changed) {
            if (*current == other.own) return false;
            Set(other.own);
            return true;
        }
        if (IsOwn()) return false;
        current = &own;
        return true;
    }

private:
    T own;
    T* current = &own;
    bool changed = false;
};
