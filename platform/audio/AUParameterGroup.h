#pragma once
// A group of parameter nodes. Its children are fixed when it is made.

#include "platform/audio/AUParameter.h"

class AUParameterGroup : public AUParameterNode {
public:
    // Made through AUParameterTree::createGroupWithIdentifier / createTreeWithChildren.
    AUParameterGroup(std::string identifier, std::string name) : AUParameterNode(std::move(identifier), std::move(name)) {}

    const std::vector<std::shared_ptr<AUParameterNode>>& children() const { return children_; }
    // Every parameter below this group, those of nested groups included, depth first.
    std::vector<std::shared_ptr<AUParameter>> allParameters() const;

protected:
    friend class AUParameterTree;
    friend class AUParameterNode;
    // Takes the children and becomes their parent; called once, right after construction.
    void adoptChildren(std::vector<std::shared_ptr<AUParameterNode>> children);

private:
    std::vector<std::shared_ptr<AUParameterNode>> children_;
};
