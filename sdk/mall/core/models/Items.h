#pragma once
// The prop item record: the one shape in which every mall feature receives a reward or
// prize item. The item classes of the features are this record under their own names;
// the views that show an item take any of them.
#include "sdk/mall/core/models/ModelMapping.h"

namespace mall {

struct Items {
    virtual ~Items() = default;
    long amount = 0;  // number of pieces
    Text desc;        // shown in the prop tip
    Text mid;         // the item's id on the server
    long bind = 0;    // kept, not interpreted
    long type = 0;    // kept, not interpreted
    Text name;
    Text icon;  // URL of the item's picture
    static const ModelFields<Items>& fields();
};

using RPFree_Items = Items;
using RPItems = Items;
using WTItems = Items;
using WTRareItems = Items;
using STItems = Items;
using Select_Extra_Items = Items;
using BTItems = Items;
using BTRareItems = Items;

// An item of the cumulative-recharge tiers, with three fields of client state that no
// reply of that menu fills.
struct TCItems : Items {
    long state = 0;
    double itemW = 0;
    double margin = 0;
    static const ModelFields<TCItems>& fields();
};

}  // namespace mall
