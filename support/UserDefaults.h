#pragma once
// A user-defaults store: the values of one named domain, kept as a property-list
// file "<name>.plist" in "MOQ Ornitone" under the user's configuration folder
// ($XDG_CONFIG_HOME, else $HOME/.config), plus a search list of further suites
// that reads consult when the store's own values lack a key. Writes go to the
// store's own domain and reach the disk at once. Store objects of one name share
// the domain's values within the process; any thread may use them.

#include "support/DefaultsValues.h"

#include "platform/foundation/URL.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class UserDefaults {
public:
    // The process's own store.
    static UserDefaults& standardUserDefaults();
    // Forgets every loaded domain and the standard store's search list; the next reads come from disk.
    static void resetStandardUserDefaults();
    static inline const std::string standardDomainName = "com.qelmarin.MOQ-Ornitone";

    explicit UserDefaults(std::string suiteName);

    void addSuiteNamed(const std::string& suiteName);

    std::optional<foundation::PropertyList> objectForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<foundation::URL> URLForKey(const std::string& key) const;

    // An absent value removes the key. A value the file cannot hold (a text with a
    // NUL character, a date beyond the file's range) is refused with a logged error.
    void setObject(const std::string& key, std::optional<foundation::PropertyList> value);
    void setValue(const std::string& key, const std::string& value) { setObject(key, foundation::PropertyList(value)); }
    void setInteger(const std::string& key, std::int64_t value) { setObject(key, foundation::PropertyList(value)); }
    void setFloat(const std::string& key, float value) { setObject(key, foundation::PropertyList(double{value})); }
    void setBool(const std::string& key, bool value) { setObject(key, foundation::PropertyList(value)); }
    void setURL(const std::string& key, const std::optional<foundation::URL>& value);

    // Every value the store's reads can reach: its own, then those of the suites it searches.
    defaultsvalues::Dictionary dictionaryRepresentation() const;

    const std::string& name() const { return name_; }

private:
    std::vector<std::string> searchList() const;

    std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::string> suites_;
};
