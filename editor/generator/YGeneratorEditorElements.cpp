/*
 * Registers a creator that turns a "signalgeneratoreditor" description element into a live
 * YSignalGeneratorEditor, reads its attributes and, when the caller works inside a layout, adds it
 * to the parent's last layout.
 */
#include "editor/generator/YGeneratorEditorElements.h"

#include <memory>

#include "editor/generator/YSignalGeneratorEditor.h"
#include "gui/core/YControlLayout.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/xml/YXMLItem.h"

namespace {

class SignalGeneratorEditorCreator final : public YGUIElementCreator {
public:
    using YGUIElementCreator::YGUIElementCreator;

    void Create(YControl& parent, YXMLItem& element, bool inLayout) const override {
        // From here on the parent owns the editor, also when reading fails.
        auto* editor = new YSignalGeneratorEditor(&parent, YString());
        editor->ReadAttributes(element);
        // An editor that is already the parent's client layout control has its place and must not
        // join a layout as well. Without a last layout the editor stays a plain child.
        if (!inLayout || parent.clientLayoutControl == editor) return;
        if (YControlLayout* layout = parent.GetLastLayout()) {
            layout->Add(*editor);
            layout->ReadControlAttributes(*editor, element);
        }
    }
};

void RegisterGeneratorEditors(YGUIElementRegistry& registry) {
    registry.Replace(
        std::make_unique<SignalGeneratorEditorCreator>(YString::Static("signalgeneratoreditor")));
}

} // namespace

void InstallGeneratorEditorElements() {
    YGUIElementRegistry::Install(&RegisterGeneratorEditors);
}
