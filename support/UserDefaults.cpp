/*
 * Keeps user-defaults domains as property-list files under the user's configuration folder and
 * serves typed reads and writes over them. A process-wide registry loads each domain's dictionary
 * from disk the first time it is touched and caches it under one mutex; every write re-encodes the
 * whole dictionary and replaces the file atomically. A store object holds only its own domain name
 * and a search list of further suite names. Reads walk that list in order and take the first
 * domain holding the key, while writes always go to the store's own domain. Resetting empties the
 * cache, so later reads reload from disk.
 */
#include "support/UserDefaults.h"

#include "support/Extensions.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/CLocale.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <strings.h>

using foundation::PropertyList;
using defaultsvalues::Dictionary;

namespace {

std::optional<foundation::URL> domainFile(const std::string& name) {
    std::optional<foundation::URL> config;
    // An empty variable counts as unset, so an empty configuration variable falls back to the home
    // folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = URL::fileURLWithPath(xdg);
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = URL::fileURLWithPath(home).appendingPathComponent(".config");
    // With neither variable set there is no file: loaded() then starts the domain empty, and set()
    // logs that there is no configuration folder.
    if (!config) return std::nullopt;
    return config->appendingPathComponent("MOQ Ornitone").appendingPathComponent(name + ".plist");
}

// A store's file is a property list (written as XML, read in any encoding) whose
// root dictionary holds the values. An absent, unreadable or oversized file (or
// anything but a regular file) reads as no values.
Dictionary readValues(const foundation::URL& file) {
    std::string bytes;
    foundation::readBoundedFile(file.path(), foundation::readlimit::PROPERTY_LIST, bytes);
    auto root = foundation::propertyListFromData(bytes);
    // A file that parses but whose root is not a dictionary, such as an array, also reads as no
    // values.
    const auto* dict = root ? root->dictionary() : nullptr;
    return dict ? Dictionary(dict->begin(), dict->end()) : Dictionary{};
}

// Copies the entries into a fresh property-list dictionary; when the XML encoder refuses a value
// it returns nothing and fills error.
std::optional<std::string> encodeValues(const Dictionary& values, std::string* error) {
    foundation::PropertyListDictionary root;
    for (const auto& [key, value] : values) root.set(key, value);
    return foundation::propertyListXMLData(PropertyList(std::move(root)), error);
}

// The values of every domain this process has touched, loaded once from disk.
class DomainRegistry {
public:
    static DomainRegistry& shared() {
        static DomainRegistry registry;
        return registry;
    }
    std::optional<PropertyList> get(const std::string& domain, const std::string& key) {
        std::lock_guard lock(mutex_);
        auto& values = loaded(domain);
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& domain, const std::string& key, std::optional<PropertyList> value) {
        std::lock_guard lock(mutex_);
        auto fail = [&](const std::string& reason) {
            debugprint("UserDefaults : ERROR: Could not store the values of '" + domain + "': " + reason);
        };
        auto& values = loaded(domain);
        // Changed on a copy: a value the file cannot hold leaves the store as it was.
        Dictionary changed = values;
        if (value) changed[key] = std::move(*value);
        else changed.erase(key);
        std::string error;
        auto xml = encodeValues(changed, &error);
        if (!xml) return fail(error);
        // Memory is updated before the disk write, so a failed write is only logged, and later
        // reads in this process still see the new value until forget().
        values = std::move(changed);
        auto file = domainFile(domain);
        if (!file || !ensureDirectoryExists(file->deletingLastPathComponent()) ||
            !foundation::writeFileAtomically(*file, *xml, &error))
            fail(file ? error : std::string("no configuration folder"));
    }
    Dictionary all(const std::string& domain) {
        std::lock_guard lock(mutex_);
        return loaded(domain);
    }
    void forget() {
        std::lock_guard lock(mutex_);
        domains_.clear();
    }

private:
    // Every public method calls this with mutex_ held. A domain's file is read once and cached
    // even when it is empty or missing, so it is not read again until forget().
    Dictionary& loaded(const std::string& domain) {
        auto it = domains_.find(domain);
        if (it != domains_.end()) return it->second;
        auto file = domainFile(domain);
        return domains_[domain] = file ? readValues(*file) : Dictionary{};
    }

    std::mutex mutex_;
    std::map<std::string, Dictionary> domains_;
};

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults standard(standardDomainName);
    return standard;
}

// The registry and the search list are cleared under separate locks, one after the other.
void UserDefaults::resetStandardUserDefaults() {
    DomainRegistry::shared().forget();
    auto& standard = standardUserDefaults();
    std::lock_guard lock(standard.mutex_);
    standard.suites_.clear();
}

UserDefaults::UserDefaults(std::string suiteName) : name_(std::move(suiteName)) {}

void UserDefaults::addSuiteNamed(const std::string& suiteName) {
    std::lock_guard lock(mutex_);
    // A store never lists itself or the same suite twice, so adding one suite twice leaves a
    // single entry and each domain is searched once.
    if (suiteName == name_) return;
    for (const auto& s : suites_)
        if (s == suiteName) return;
    suites_.push_back(suiteName);
}

std::vector<std::string> UserDefaults::searchList() const {
    std::lock_guard lock(mutex_);
    // The own domain always comes first, which is why its values win over any suite's.
    std::vector<std::string> list{name_};
    list.insert(list.end(), suites_.begin(), suites_.end());
    return list;
}

// Each domain lookup takes the registry lock on its own; the first domain in the list that holds
// the key answers.
std::optional<PropertyList> UserDefaults::objectForKey(const std::string& key) const {
    for (const auto& domain : searchList())
        if (auto value = DomainRegistry::shared().get(domain, key)) return value;
    return std::nullopt;
}

void UserDefaults::setObject(const std::string& key, std::optional<PropertyList> value) {
    // Only the own domain is written, even when a read would have found the key in a suite.
    DomainRegistry::shared().set(name_, key, std::move(value));
}

void UserDefaults::setURL(const std::string& key, const std::optional<foundation::URL>& value) {
    setObject(key, value ? std::optional<PropertyList>(value->absoluteString()) : std::nullopt);
}

// The typed reads convert between texts and numbers and refuse everything else.
std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (auto s = value->string()) return *s;
    // A stored number is answered with its text form.
    if (defaultsvalues::number(*value)) return defaultsvalues::description(*value);
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (auto i = value->integer()) return *i;
    // A non-finite double gives 0 rather than going through the cast; a finite one truncates, so
    // 3.9 gives 3.
    if (auto d = defaultsvalues::number(*value)) return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : 0;
    // Texts are parsed in the C locale and then truncated, so "12.7" gives 12.
    if (auto s = value->string()) return static_cast<std::int64_t>(foundation::parseDoubleC(s->c_str()));
    return 0;
}

float UserDefaults::floatForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0.0f;
    if (auto d = defaultsvalues::number(*value)) return static_cast<float>(*d);
    if (auto s = value->string()) return static_cast<float>(foundation::parseDoubleC(s->c_str()));
    return 0.0f;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    // Any non-zero number is true. Texts count as true when they are yes or true in any case, or
    // parse to a non-zero number: "2" is true, "no" and "0" are false.
    if (auto d = defaultsvalues::number(*value)) return *d != 0.0;
    if (auto s = value->string())
        return strcasecmp(s->c_str(), "yes") == 0 || strcasecmp(s->c_str(), "true") == 0 ||
               foundation::parseDoubleC(s->c_str()) != 0.0;
    return false;
}

std::optional<foundation::URL> UserDefaults::URLForKey(const std::string& key) const {
    auto value = objectForKey(key);
    const std::string* s = value ? value->string() : nullptr;
    if (!s) return std::nullopt;
    if (s->rfind("file://", 0) == 0) return URL::fileURLWithPath(s->substr(7));
    if (!s->empty() && s->front() == '/') return URL::fileURLWithPath(*s);
    return std::nullopt;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    Dictionary merged;
    // Own values first: a suite's value never hides the store's own.
    for (const auto& domain : searchList())
        for (auto& [key, value] : DomainRegistry::shared().all(domain)) merged.emplace(key, value);
    return merged;
}
