#pragma once
// Text pieces shared by the debug dumps of the node tree: numbers, byte lists,
// references to other nodes and the plain-stdout line writer.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace nodetext {

// Shortest decimal text that reads back as the same number, always with a
// fractional part ("0.0", "1.5", "120.0"); independent of the process locale.
std::string decimal(double value);
std::string decimal(float value);

// "[240, 67, 247]"; an empty list is "[]".
std::string byteList(const std::vector<std::uint8_t>& bytes);

const char* boolean(bool value);

// "<ClassName: 0x...>": names the run-time class and tells objects apart.
std::string describe(const void* object, const std::type_info& type);

template <class T>
std::string describe(const T& object) {
    return describe(static_cast<const void*>(&object), typeid(object));
}

// A reference as the dumps show it: "nil" when empty, else its description.
template <class T>
std::string reference(const std::shared_ptr<T>& node) {
    return node ? describe(*node) : "nil";
}
template <class T>
std::string reference(const std::weak_ptr<T>& node) {
    return reference(node.lock());
}

// The container dumps print straight to standard output (not through the main
// run loop), one line per call.
void printLine(const std::string& line);

// The copyright line that new patterns, tracks and sequences carry.
inline constexpr const char* defaultCopyright = "Copyright (C) MOQ Ornitone";

} // namespace nodetext
