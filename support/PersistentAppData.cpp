/*
 * Routes typed settings to one of three UserDefaults stores chosen by Storage through a single
 * shared instance. The standard store and the combined store are bound from standardUserDefaults()
 * at construction, and the shared-suite store is held by shared_ptr. Every getter and setter
 * simply forwards to store(). dumpout prints each store's dictionary. frameToDictionary and
 * dictionaryToFrame convert a rectangle to and from a dictionary of four named floats.
 */
#include "support/PersistentAppData.h"

#include "support/FileTexts.h"

#include <algorithm>
#include <cmath>

const std::string& sharedContainer() {
    // A function-local static is built once, on the first call.
    static const std::string name = "group.com.qelmarin.audio";
    return name;
}

std::optional<Storage> storageFromRawValue(std::int64_t raw) {
    // Only raw values 0 to 2 convert; any other value gives nullopt instead of an out-of-range
    // enum.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<Storage>(raw);
}

// Each call creates a new UserDefaults object for the suite; the instance keeps the one it made at
// construction.
std::shared_ptr<UserDefaults> NSUserDefaults::shared() { return std::make_shared<UserDefaults>(sharedContainer()); }

UserDefaults& NSUserDefaults::combined() {
    auto& standard = UserDefaults::standardUserDefaults();
    // Returns the standard object with the suite added, so combined reads and writes go to that
    // same object.
    standard.addSuiteNamed(sharedContainer());
    return standard;
}

PersistentAppData::PersistentAppData()
    : defaults_(UserDefaults::standardUserDefaults()), shared_(NSUserDefaults::shared()),
      combined_(NSUserDefaults::combined()) {}

PersistentAppData& PersistentAppData::sharedInstance() {
    // C++11 initialises a function-local static once, even when first called from several threads.
    static PersistentAppData instance;
    return instance;
}

UserDefaults& PersistentAppData::store(Storage storage) {
    switch (storage) {
    case Storage::shared: return *shared_;
    case Storage::combined: return combined_;
    case Storage::defaults: break;
    }
    // The defaults case breaks out to this return, which also serves any value outside the
    // enumerators.
    return defaults_;
}

void PersistentAppData::setString(const std::string& key, const std::string& value, Storage s) { store(s).setValue(key, value); }
std::optional<std::string> PersistentAppData::getString(const std::string& key, Storage s) { return store(s).stringForKey(key); }
void PersistentAppData::setInteger(const std::string& key, std::int64_t value, Storage s) { store(s).setInteger(key, value); }
std::int64_t PersistentAppData::getInteger(const std::string& key, Storage s) { return store(s).integerForKey(key); }
void PersistentAppData::setFloat(const std::string& key, float value, Storage s) { store(s).setFloat(key, value); }
float PersistentAppData::getFloat(const std::string& key, Storage s) { return store(s).floatForKey(key); }
void PersistentAppData::setBool(const std::string& key, bool value, Storage s) { store(s).setBool(key, value); }
bool PersistentAppData::getBool(const std::string& key, Storage s) { return store(s).boolForKey(key); }
void PersistentAppData::setURL(const std::string& key, const std::optional<URL>& value, Storage s) { store(s).setURL(key, value); }
std::optional<URL> PersistentAppData::getUrl(const std::string& key, Storage s) { return store(s).URLForKey(key); }
void PersistentAppData::setObject(const std::string& key, const std::optional<foundation::PropertyList>& value,
                                  Storage s) {
    store(s).setObject(key, value);
}
std::optional<foundation::PropertyList> PersistentAppData::getObject(const std::string& key, Storage s) {
    return store(s).objectForKey(key);
}

void PersistentAppData::dumpout() {
    auto section = [](const std::string& header, const UserDefaults& store) {
        filetexts::printLine(header);
        // printLine adds its own line feed after the " \n", so each entry is followed by a blank
        // line.
        for (const auto& [key, value] : store.dictionaryRepresentation())
            filetexts::printLine(key + " = " + defaultsvalues::description(value) + " \n");
    };
    section("PersistentAppData::dumpout() : UserDefaults.standard : ", UserDefaults::standardUserDefaults());
    section("PersistentAppData::dumpout() : UserDefaults.shared : ", *NSUserDefaults::shared());
    section("PersistentAppData::dumpout() : UserDefaults.combined : ", NSUserDefaults::combined());
}

std::map<std::string, float> PersistentAppData::frameToDictionary(const CGRect& frame) {
    // Negative sizes are normalised: x 10 with width -4 gives left 6 and width 4.
    const double minX = std::min(frame.x, frame.x + frame.width);
    const double minY = std::min(frame.y, frame.y + frame.height);
    return {{"left", static_cast<float>(minX)},
            {"top", static_cast<float>(minY)},
            {"width", static_cast<float>(std::fabs(frame.width))},
            {"height", static_cast<float>(std::fabs(frame.height))}};
}

std::optional<PersistentAppData::CGRect> PersistentAppData::dictionaryToFrame(const std::string& key) {
    // The starting values remain for absent keys, so a dictionary holding only left = 5 gives (5,
    // 0, 100, 100).
    CGRect rect{0.0, 0.0, 100.0, 100.0};
    auto value = sharedInstance().getObject(key, Storage::defaults);
    const auto* dict = value ? value->dictionary() : nullptr;
    if (!dict) return std::nullopt;
    // Unknown names are ignored but must still hold numbers, or the whole frame is refused.
    for (const auto& [name, entry] : *dict) {
        // Booleans are refused before the number check.
        const auto number = entry.boolean() ? std::nullopt : defaultsvalues::number(entry);
        if (!number) return std::nullopt; // not a dictionary of numbers
        // Rounding through float matches the precision stored by frameToDictionary, so a round
        // trip returns the same doubles.
        const double widened = static_cast<double>(static_cast<float>(*number));
        if (name == "left") rect.x = widened;
        else if (name == "top") rect.y = widened;
        else if (name == "width") rect.width = widened;
        else if (name == "height") rect.height = widened;
    }
    return rect;
}
