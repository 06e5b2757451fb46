#pragma once
// Typed values in the user-defaults stores, chosen per call: the process's own
// store, the app-group suite shared with other programs of the maker, or the
// combined view (the own store searching the suite too).

#include "support/UserDefaults.h"

#include <memory>
#include <map>
#include <optional>

using foundation::URL;

// The app-group suite.
const std::string& sharedContainer();

enum class Storage : std::int64_t { defaults = 0, shared = 1, combined = 2 };
std::optional<Storage> storageFromRawValue(std::int64_t raw);

struct NSUserDefaults {
    // A new store object on the app-group suite.
    static std::shared_ptr<UserDefaults> shared();
    // The standard store, after adding the app-group suite to its search list.
    static UserDefaults& combined();
};

class PersistentAppData {
public:
    PersistentAppData();
    virtual ~PersistentAppData() = default;

    static PersistentAppData& sharedInstance();

    // A stored window frame: four numbers, kept apart from the drawing code's rectangle
    // (origin and size) so that a unit may see both.
    struct CGRect {
        double x = 0, y = 0, width = 0, height = 0;
    };

    virtual void setString(const std::string& key, const std::string& value, Storage _for = Storage::defaults);
    virtual std::optional<std::string> getString(const std::string& key, Storage from = Storage::defaults);
    virtual void setInteger(const std::string& key, std::int64_t value, Storage _for = Storage::defaults);
    virtual std::int64_t getInteger(const std::string& key, Storage from = Storage::defaults);
    virtual void setFloat(const std::string& key, float value, Storage _for = Storage::defaults);
    virtual float getFloat(const std::string& key, Storage from = Storage::defaults);
    virtual void setBool(const std::string& key, bool value, Storage _for = Storage::defaults);
    virtual bool getBool(const std::string& key, Storage from = Storage::defaults);
    virtual void setURL(const std::string& key, const std::optional<URL>& value, Storage _for = Storage::defaults);
    virtual std::optional<URL> getUrl(const std::string& key, Storage from = Storage::defaults);
    virtual void setObject(const std::string& key, const std::optional<foundation::PropertyList>& value,
                           Storage _for = Storage::defaults);
    virtual std::optional<foundation::PropertyList> getObject(const std::string& key, Storage from = Storage::defaults);
    virtual void dumpout();

    // "left", "top", "width", "height" of the standardised rectangle.
    static std::map<std::string, float> frameToDictionary(const CGRect& frame);
    // The rectangle stored under the key (missing entries: 0, 0, 100, 100), or none
    // when the key holds no dictionary of numbers.
    static std::optional<CGRect> dictionaryToFrame(const std::string& key);

private:
    UserDefaults& store(Storage storage);

    UserDefaults& defaults_;
    std::shared_ptr<UserDefaults> shared_;
    UserDefaults& combined_;
};
