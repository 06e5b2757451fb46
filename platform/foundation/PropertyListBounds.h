#pragma once
// Limits checked on the raw bytes of a property list before the parser sees them.
// The parser builds (and later frees) nested containers recursively, so a crafted
// file of a few kilobytes could exhaust the stack inside the library, where no
// check of ours can run; and a binary file may refer to one object many times,
// which the parser expands into a copy per reference, so a few hundred bytes could
// make it build billions of values. Pure functions, any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Our documents nest three levels; anything near this is no document of ours.
constexpr int kPropertyListMaxDepth = 32;
// Larger than any property list we read or write by far.
constexpr std::size_t kPropertyListMaxBytes = 16u * 1024u * 1024u;
// Values (keys included) a property list may hold, a binary one counted as the parser
// expands it, with a copy per reference to a shared object. Our documents hold a few
// hundred; this leaves room for large dictionaries (100,000 entries) while keeping
// what a crafted file of a few bytes can make the parser build within reason.
constexpr std::size_t kPropertyListMaxObjects = std::size_t{1} << 18;

// nullopt when the bytes stay within the limits above; otherwise the reason.
// Bytes that are malformed in a way the parser would refuse anyway may pass.
std::optional<std::string> propertyListBoundsViolation(std::string_view bytes);

// The two encodings, checked separately (the dispatcher above picks by the header).
std::optional<std::string> xmlPropertyListBoundsViolation(std::string_view bytes);
std::optional<std::string> binaryPropertyListBoundsViolation(std::string_view bytes);

} // namespace foundation
