/*
 * Builds parameters, groups and trees, and answers address lookups on a finished tree. Groups and
 * trees are made with make_shared before they adopt children, because adoption takes shared
 * ownership of the parent. A tree flattens its parameters once when it is created, and lookups and
 * the description read that list rather than walking the hierarchy.
 */
#include "platform/audio/AUParameterTree.h"

std::shared_ptr<AUParameter> AUParameterTree::createParameterWithIdentifier(
    std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
    AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
    std::optional<std::vector<std::string>> valueStrings, std::optional<std::vector<AUParameterAddress>> dependentParameters) {
    return std::make_shared<AUParameter>(std::move(identifier), std::move(name), address, min, max, unit,
                                         std::move(unitName), flags, std::move(valueStrings),
                                         std::move(dependentParameters));
}

std::shared_ptr<AUParameterGroup> AUParameterTree::createGroupWithIdentifier(
    std::string identifier, std::string name, std::vector<std::shared_ptr<AUParameterNode>> children) {
    auto group = std::make_shared<AUParameterGroup>(std::move(identifier), std::move(name));
    group->adoptChildren(std::move(children));
    return group;
}

std::shared_ptr<AUParameterTree> AUParameterTree::createTreeWithChildren(
    std::vector<std::shared_ptr<AUParameterNode>> children) {
    auto tree = std::make_shared<AUParameterTree>();
    tree->adoptChildren(std::move(children));
    // The list is taken after adoption, so parameters of nested groups are included in depth-first
    // order.
    tree->parameters_ = tree->allParameters();
    return tree;
}

std::shared_ptr<AUParameter> AUParameterTree::parameterWithAddress(AUParameterAddress address) const {
    // This is a linear scan in depth-first order. When several parameters share an address, the
    // earliest one wins.
    for (const auto& p : parameters_)
        if (p->address() == address) return p;
    return nullptr;
}

std::string AUParameterTree::description() const {
    // The singular is used only for exactly one parameter, so an empty tree reads
    // "<AUParameterTree: 0 parameters>".
    return "<AUParameterTree: " + std::to_string(parameters_.size()) +
           (parameters_.size() == 1 ? " parameter>" : " parameters>");
}
