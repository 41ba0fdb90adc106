// Reads a vector editor's "value" ("x,y" or "x;y", as a GUI description
// gives it) and its window state ("x", "y") from a tree made of hostile
// bytes. Whatever they hold: nothing throws, the direction stays finite, a
// finite non-zero pair becomes a unit vector pointing the same way, and the
// state written afterwards restores to the same direction.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzTree.h"
#include "gui/dialogs/YVectorEditor.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace VectorEditorValueFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Made once: a GUI module drawing nowhere and two editors in a window.
struct Setup {
    YWindowsModule module;
    YVectorEditor* editor = nullptr;
    YVectorEditor* copy = nullptr;
    Setup() {
        module.InitializeGUI(nullptr, nullptr, new YRecordingWindowSystem);
        auto* window = new YControl(module.GetContextControl(), YString::Static("window"));
        window->OpenWindow(nullptr, YString::Static("W"), true, {0, 0}, {300, 200}, false);
        editor = new YVectorEditor(window, YString::Static("vector"));
        copy = new YVectorEditor(window, YString::Static("copy"));
    }
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

// The editor's direction is finite and, when it was given a finite pair
// that is not zero and differs from the one it had by 1e-10 or more, the
// unit vector of that pair.
void CheckDirection(const YVectorEditor& editor, double x, double y, double beforeX, double beforeY) {
    const double ex = editor.GetX(), ey = editor.GetY();
    Check(std::isfinite(ex) && std::isfinite(ey));
    if (!std::isfinite(x) || !std::isfinite(y) || (x == 0.0 && y == 0.0)) return;
    if (std::fabs(x - beforeX) < 1e-10 && std::fabs(y - beforeY) < 1e-10) {
        Check(ex == beforeX && ey == beforeY);
        return;
    }
    Check(std::fabs(std::hypot(ex, ey) - 1.0) < 1e-9);
    // The same direction: no turn, no flip.
    const double length = std::hypot(x, y);
    Check(std::fabs(ex - x / length) < 1e-9 && std::fabs(ey - y / length) < 1e-9);
}

} // namespace VectorEditorValueFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VectorEditorValueFuzzDetail;
    Setup& setup = TheSetup();
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    try {
        setup.editor->SetVector(0.0, -1.0);
        // The description's value alone: the common attributes are the
        // description fuzz target's.
        if (const YXMLAttribute* value = tree.FindAttribute(YHashedString("value"))) {
            YXMLItem element;
            element.SetAttribute(YHashedString("value"), value->GetValue());
            setup.editor->ReadAttributes(element);
            Check(std::isfinite(setup.editor->GetX()) && std::isfinite(setup.editor->GetY()));
        }
        // The window state's pair, straight from the tree's numbers.
        YXMLItem state;
        const YXMLAttribute* x = tree.FindAttribute(YHashedString("x"));
        const YXMLAttribute* y = tree.FindAttribute(YHashedString("y"));
        if (x) state.SetAttribute(YHashedString("x"), x->GetValue());
        if (y) state.SetAttribute(YHashedString("y"), y->GetValue());
        const double beforeX = setup.editor->GetX(), beforeY = setup.editor->GetY();
        const double sx = x ? x->GetValue().GetDouble() : beforeX,
                     sy = y ? y->GetValue().GetDouble() : beforeY;
        setup.editor->RestoreWindowState(state);
        CheckDirection(*setup.editor, sx, sy, beforeX, beforeY);

        YXMLItem written;
        Check(setup.editor->WriteWindowState(written));
        setup.copy->SetVector(1.0, 0.0);
        setup.copy->RestoreWindowState(written);
        Check(std::fabs(setup.copy->GetX() - setup.editor->GetX()) < 1e-9 &&
              std::fabs(setup.copy->GetY() - setup.editor->GetY()) < 1e-9);
    } catch (...) {
        std::abort();
    }
    return 0;
}
