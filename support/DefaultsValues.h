#pragma once
// What the user-defaults stores make of the property-list values they keep: the
// number a value stands for and its default text form.

#include "platform/foundation/PropertyList.h"

#include <map>
#include <optional>
#include <string>

namespace defaultsvalues {

// One store's values by key, in key order.
using Dictionary = std::map<std::string, foundation::PropertyList>;

// The number as a double when the value is an integer, a real or a boolean.
std::optional<double> number(const foundation::PropertyList& value);

// Default text form: texts unchanged, numbers in the C locale, "[a, b]", "[key: value]".
std::string description(const foundation::PropertyList& value);

} // namespace defaultsvalues
