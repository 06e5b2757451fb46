#include "phrases/MIDIPhrase.h"

#include "phrases/PhraseLines.h"
#include "support/DoubleText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

void MIDIPhrase::loadPhrase(const foundation::URL& url) {
    std::error_code ec;
    if (!std::filesystem::exists(url.path(), ec)) {
        phraselines::print("MIDIPhrase: Error: The pattern file does not exist.");
        return;
    }
    currentURL = url;
    events.clear();
    currentID = 0;

    sequence = MIDISequence::make<MIDISequence16>();
    // A phrase that is not owned by a shared_ptr cannot be listened to; it reads nothing.
    sequence->setDelegate(weak_from_this().lock());
    // The reader calls back synchronously while it rebuilds the node tree, so the
    // list is complete when these return.
    sequence->loadFromFile(url);
    sequence->musicSequenceToSequenceNode();

    const double length = sequence->getLength();
    phraselines::print("MIDIPhrase: Sequence length is: " + doubleText(length));
    // A length that is not a number of beats leaves nothing to play.
    const double beats = std::isfinite(length) ? std::ceil(length) : 0.0;
    currentLength = beats > static_cast<double>(MAXBEATLENGTH) ? MAXBEATLENGTH
                    : beats > 0.0                              ? static_cast<std::int64_t>(beats)
                                                               : 0;

    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a->position < b->position; });
}

void MIDIPhrase::savePhrase(const foundation::URL& url) {
    if (sequence) sequence->saveToFile(url);
}

void MIDIPhrase::foundNoteEvent(const std::shared_ptr<MidiNoteEvent>& event) {
    if (!event) return;
    const double limit = static_cast<double>(MAXBEATLENGTH);
    if (event->position > limit) return;
    // One pitch at one start once: a second copy would sound as one louder note
    // and leave an end without a start. A repeat that starts where the previous
    // one ends is a new note and stays.
    for (const auto& stored : events) {
        if (stored->type == PhraseEvent::NOTE_ON && stored->number == event->number &&
            stored->position == event->position) {
            phraselines::print("Warning: Duplicated note event (" + std::to_string(event->number) + ") at position " +
                               doubleText(event->position) + ".");
            return;
        }
    }

    auto on = std::make_shared<PhraseEvent>();
    on->id = currentID;
    on->type = PhraseEvent::NOTE_ON;
    on->channel = static_cast<std::uint8_t>(channel);
    on->number = event->number;
    on->position = event->position;
    on->duration = static_cast<double>(event->duration);
    on->value = event->velocity;
    on->value2 = event->releaseVelocity;
    events.push_back(on);

    auto off = std::make_shared<PhraseEvent>(*on);
    off->type = PhraseEvent::NOTE_OFF;
    off->position = std::min(on->position + on->duration, limit);
    events.push_back(std::move(off));
    ++currentID;
}

void MIDIPhrase::foundControllerEvent(const std::shared_ptr<MidiControllerEvent>& event) {
    if (!event || event->position > static_cast<double>(MAXBEATLENGTH)) return;
    auto change = std::make_shared<PhraseEvent>();
    change->id = currentID++;
    change->type = PhraseEvent::CONTROLLER;
    change->channel = event->channel;
    change->number = event->number;
    change->position = event->position;
    change->value = event->value;
    events.push_back(std::move(change));
}

void MIDIPhrase::foundMetaMarkerEvent(const std::shared_ptr<MetaMarkerEvent>& event) {
    if (event) phraselines::print("marker: " + doubleText(event->position));
}
