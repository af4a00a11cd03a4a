#pragma once
// Maps the script's node types (the number NrNode is constructed with) to node classes.
#include <cstdint>

namespace nimbo {

class DisplayNode;

class NodeFactory {
public:
    // A new node of the script type, not yet registered; none (and a logged error) for a
    // type without a class.
    static DisplayNode* make(std::int32_t type);
};

}  // namespace nimbo
