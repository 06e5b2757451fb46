#pragma once
// The root of a parameter tree, and the factory of parameters, groups and trees.
// A node belongs to one group: made nodes are handed to exactly one group or tree.

#include "platform/audio/AUParameterGroup.h"

class AUParameterTree : public AUParameterGroup {
public:
    // An empty tree.
    AUParameterTree() : AUParameterGroup("", "") {}

    static std::shared_ptr<AUParameter> createParameterWithIdentifier(
        std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
        AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
        std::optional<std::vector<std::string>> valueStrings,
        std::optional<std::vector<AUParameterAddress>> dependentParameters);
    static std::shared_ptr<AUParameterGroup> createGroupWithIdentifier(
        std::string identifier, std::string name, std::vector<std::shared_ptr<AUParameterNode>> children);
    static std::shared_ptr<AUParameterTree> createTreeWithChildren(std::vector<std::shared_ptr<AUParameterNode>> children);

    // The first parameter of the tree with that address, or null.
    std::shared_ptr<AUParameter> parameterWithAddress(AUParameterAddress address) const;
    // "<AUParameterTree: 3 parameters>"
    std::string description() const;

private:
    std::vector<std::shared_ptr<AUParameter>> parameters_; // all parameters, fixed at creation
};
