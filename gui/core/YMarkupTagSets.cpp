/*
 * Supplies one constant markup text, built on the first call and handed out by reference
 * afterwards.
 */
#include "gui/core/YMarkupTagSets.h"

const YString& DefaultMarkupTagSets() {
    // Adjacent literals join into a single string without separators, so the definitions follow
    // one another directly. "shortcut" differs from "shortcutnop" only by its extra <p>.
    static const YString text = YString::Static("<tagset name=\"name\"><l1><cred></tagset>"
                                                "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                                                "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                                                "<tagset name=\"control\"><cgreen></tagset>"
                                                "<tagset name=\"value\"><cgreen></tagset>"
                                                "<tagset name=\"reference\"><cred><i></tagset>"
                                                "<tagset name=\"symbol\"><cgreen></tagset>"
                                                "<tagset name=\"example\"><i></tagset>"
                                                "<tagset name=\"range\"><cgreen></tagset>"
                                                "<tagset name=\"module\"><b><cred></tagset>");
    return text;
}
