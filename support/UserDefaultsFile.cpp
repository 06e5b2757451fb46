// The only place that speaks libplist: everything else sees DefaultsValue.
#include "UserDefaultsFile.h"

#include "foundation/AtomicFile.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace defaultsfile {

namespace {
// Property-list dates count from 2001-01-01.
constexpr std::int64_t kReferenceDateOffset = 978307200;

// Deleter that lets a libplist tree be freed with plist_free when its PlistPtr goes out of scope;
// freeing a root also frees every node appended to it.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// The returned node belongs to the caller. Arrays and dictionaries take ownership of the child
// nodes appended to them, so only the root of a built tree needs freeing.
plist_t toPlist(const DefaultsValue& value) {
    struct Convert {
        plist_t operator()(const std::string& s) const { return plist_new_string(s.c_str()); }
        // Negative numbers travel as their two's-complement bits and come back unchanged.
        plist_t operator()(std::int64_t i) const { return plist_new_uint(static_cast<std::uint64_t>(i)); }
        plist_t operator()(double d) const { return plist_new_real(d); }
        plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
        plist_t operator()(Date d) const {
            // Shifts the microseconds since the clock's epoch onto the property-list reference
            // before splitting them into seconds and microseconds.
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d.time_since_epoch()).count() -
                            kReferenceDateOffset * 1000000;
            std::int64_t sec = us / 1000000, usec = us % 1000000;
            // Division truncates toward zero, so a negative remainder is moved into range:
            // -1500000 gives sec -1 and usec -500000, corrected to sec -2 and usec 500000.
            if (usec < 0) {
                usec += 1000000;
                --sec;
            }
            return plist_new_date(static_cast<std::int32_t>(sec), static_cast<std::int32_t>(usec));
        }
        plist_t operator()(const DefaultsValue::Data& data) const {
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        plist_t operator()(const DefaultsValue::Array& array) const {
            plist_t node = plist_new_array();
            for (const auto& item : array) plist_array_append_item(node, toPlist(item));
            return node;
        }
        plist_t operator()(const DefaultsValue::Dictionary& dict) const {
            plist_t node = plist_new_dict();
            for (const auto& [key, item] : dict) plist_dict_set_item(node, key.c_str(), toPlist(item));
            return node;
        }
    };
    // std::visit calls the Convert overload that matches whichever alternative the value holds.
    return std::visit(Convert{}, value.storage());
}

// Gives none for node kinds that have no matching value; arrays and dictionaries then drop such
// children instead of failing as a whole.
std::optional<DefaultsValue> fromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char* s = nullptr;
        // libplist hands back its own copy of the text, which is freed after copying; a null
        // pointer is read as empty text.
        plist_get_string_val(node, &s);
        std::string text = s ? s : "";
        std::free(s);
        return DefaultsValue(text);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Reinterprets the bits written by the uint conversion in toPlist, so -5, written as 2^64
        // - 5, comes back as -5.
        return DefaultsValue(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return DefaultsValue(v);
    }
    case PLIST_BOOLEAN: {
        std::uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return DefaultsValue(v != 0);
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The offset is 64-bit, so the sum and its product by a million are computed in 64 bits
        // before the microseconds are added.
        return DefaultsValue(Date(std::chrono::microseconds((sec + kReferenceDateOffset) * 1000000LL + usec)));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        DefaultsValue::Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        std::free(bytes);
        return DefaultsValue(std::move(data));
    }
    case PLIST_ARRAY: {
        DefaultsValue::Array array;
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
            if (auto item = fromPlist(plist_array_get_item(node, i))) array.push_back(std::move(*item));
        return DefaultsValue(std::move(array));
    }
    case PLIST_DICT: {
        DefaultsValue::Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null key marks the end of the dictionary; every key before it is freed after use,
            // and the iterator after the loop.
            if (!key) break;
            if (auto value = fromPlist(item)) dict[key] = std::move(*value);
            std::free(key);
        }
        std::free(it);
        return DefaultsValue(std::move(dict));
    }
    default:
        return std::nullopt; // kinds a store never writes
    }
}
} // namespace

// Every failure, whether the file cannot be opened, the bytes do not parse or the root is not a
// dictionary, gives an empty dictionary and not an error.
DefaultsValue::Dictionary read(const foundation::URL& file) {
    std::ifstream in(file.path(), std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    plist_t root = nullptr;
    // plist_from_memory picks the format from the bytes themselves, which is why any format
    // libplist recognises can be read.
    plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    if (!root) return {};
    // From here on, the owner frees the parsed tree on every return path.
    PlistPtr owner(root);
    auto value = fromPlist(root);
    if (!value || !value->get<DefaultsValue::Dictionary>()) return {};
    return *value->get<DefaultsValue::Dictionary>();
}

bool write(const foundation::URL& file, const DefaultsValue::Dictionary& values, std::string* error) {
    // The root is owned by the PlistPtr, and each converted value becomes a child of it, so one
    // free releases the whole tree.
    PlistPtr root(plist_new_dict());
    for (const auto& [key, item] : values) plist_dict_set_item(static_cast<plist_t>(root.get()), key.c_str(), toPlist(item));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    // A null buffer means the tree could not be turned into XML; the caller gets false and a fixed
    // reason.
    if (!xml) {
        if (error) *error = "the values could not be encoded";
        return false;
    }
    // The text is copied out before the buffer is released with libplist's own free function.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    // The result and the error come from the atomic writer, which replaces the file whole.
    return foundation::writeFileAtomically(file, text, error);
}

} // namespace defaultsfile
