/*
 * Gives the base store no item at first, since the member root is constructed only after the base.
 */
#include "parameters/YWritingStore.h"

YWritingStore::YWritingStore(const YString& rootName) : YXMLStore{kWriting, nullptr}, root(rootName) {
    item = &root;
}
