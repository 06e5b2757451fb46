#pragma once
// A preset document: one snapshot of the unit's settings, converted between the
// document, its state dictionary (also the unit's full state) and the ".aupreset"
// file (that dictionary as an XML property list).
//
// Every parameter read from a dictionary goes at once to a listener: the one
// given for the reads on this thread (ListenerScope), else the process-wide
// delegate. A document is used by one thread at a time.

#include "platform/audio/AUParameterGroup.h"
#include "platform/audio/AudioComponentDescription.h"
#include "audiounit/MOQPresetDelegate.h"
#include "audiounit/PresetPatch.h"

#include <memory>
#include <optional>

class MOQPreset {
public:
    MOQPreset();
    MOQPreset(const MOQPreset&) = delete;
    MOQPreset& operator=(const MOQPreset&) = delete;

    // Gives the reads made on this thread, while it lives, their own listener
    // (null: nobody hears of them) in place of the process-wide delegate, so that
    // a read reaches only the unit that made it.
    class ListenerScope {
    public:
        explicit ListenerScope(MOQPresetDelegate* listener);
        ~ListenerScope();
        ListenerScope(const ListenerScope&) = delete;
        ListenerScope& operator=(const ListenerScope&) = delete;

    private:
        MOQPresetDelegate* previous_;
        bool hadPrevious_;
    };

    static std::shared_ptr<MOQPresetDelegate> delegate();
    static void setDelegate(std::shared_ptr<MOQPresetDelegate> delegate);
    // Hands a parameter read from a dictionary to this thread's listener, or to the
    // delegate when no scope is open and one is set.
    static void foundParameter(std::int64_t group, const std::string& identifier, AUParameterAddress address,
                               AUValue value);

    AudioComponentDescription componentDescription;
    const std::unique_ptr<PresetPatch>& patch() const { return patch_; }
    void setPatch(std::unique_ptr<PresetPatch> patch) { patch_ = std::move(patch); }

    void setDescription(const AudioComponentDescription& description, std::int64_t version, const std::string& name);
    // True when manufacturer, type and subtype match; flags, mask and version play no part.
    bool checkDescription(const AudioComponentDescription& description, std::int64_t version = 1) const;

    void makeFrom(const std::shared_ptr<AUParameterGroup>& tree);
    void makeFrom(const std::optional<foundation::PropertyListDictionary>& state);
    foundation::PropertyListDictionary getDictionary();
    void save(const foundation::URL& url);
    void load(const foundation::URL& url);

private:
    void appendGroups(const AUParameterGroup& group);

    std::unique_ptr<PresetPatch> patch_;
};
