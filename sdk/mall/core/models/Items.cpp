/*
 * Builds the field tables of the prop item record and its cumulative-recharge variant, each once,
 * on the first call.
 */
#include "sdk/mall/core/models/Items.h"

namespace mall {

const ModelFields<Items>& Items::fields() {
    static const auto table = ModelFields<Items>()
                                  .integer("amount", &Items::amount)
                                  .text("desc", &Items::desc)
                                  .id("mid", &Items::mid)
                                  .integer("bind", &Items::bind)
                                  .integer("type", &Items::type)
                                  .text("name", &Items::name)
                                  .text("icon", &Items::icon);
    return table;
}

// include copies the seven entries of Items first, then state, itemW and margin are added. itemW
// and margin are reals, so "12.5" gives 12.5, and anything that is neither a number nor a string
// leaves 0.
const ModelFields<TCItems>& TCItems::fields() {
    static const auto table = ModelFields<TCItems>()
                                  .include(Items::fields())
                                  .integer("state", &TCItems::state)
                                  .real("itemW", &TCItems::itemW)
                                  .real("margin", &TCItems::margin);
    return table;
}

}  // namespace mall
