/*
 * Flattens a group's parameters depth first and attaches children to the group that owns them.
 */
#include "platform/audio/AUParameterGroup.h"

std::vector<std::shared_ptr<AUParameter>> AUParameterGroup::allParameters() const {
    std::vector<std::shared_ptr<AUParameter>> result;
    // Children that are neither parameters nor groups add nothing. A nested group's parameters are
    // spliced in at its position.
    for (const auto& child : children_) {
        if (auto param = std::dynamic_pointer_cast<AUParameter>(child))
            result.push_back(std::move(param));
        else if (auto group = std::dynamic_pointer_cast<AUParameterGroup>(child)) {
            auto nested = group->allParameters();
            result.insert(result.end(), nested.begin(), nested.end());
        }
    }
    return result;
}

void AUParameterGroup::adoptChildren(std::vector<std::shared_ptr<AUParameterNode>> children) {
    // shared_from_this needs the group to be owned by a shared_ptr already, so adoption must
    // follow make_shared. Each child keeps only a weak pointer back, and null children are
    // skipped.
    auto self = std::static_pointer_cast<AUParameterGroup>(shared_from_this());
    for (auto& child : children) {
        if (!child) continue;
        child->setParent(self);
        children_.push_back(std::move(child));
    }
}
