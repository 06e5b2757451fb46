#pragma once
// Reading and writing one store's values as a property-list file (XML written,
// any format read).

#include "DefaultsValue.h"

#include "foundation/URL.h"

#include <optional>

namespace defaultsfile {

// An absent or unreadable file reads as no values.
DefaultsValue::Dictionary read(const foundation::URL& file);
// Atomic replacement; false (with the reason) when the file could not be written.
bool write(const foundation::URL& file, const DefaultsValue::Dictionary& values, std::string* error = nullptr);

} // namespace defaultsfile
