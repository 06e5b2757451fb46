/*
 * Implements the meta-event base helpers and the sequence-number kind. Every payload change goes
 * through replacePayload, which keeps length equal to the byte count, and getters check the
 * payload size before reading.
 */
#include "midi/model/MetaEvents.h"

#include "support/Extensions.h"

#include <utility>

void MetaEvent::dumpout() const {
    UserEvent::dumpout();
    dumpPayload();
}

void MetaEvent::replacePayload(std::vector<std::uint8_t> bytes) {
    data = std::move(bytes);
    length = static_cast<std::uint32_t>(data.size());
}

bool MetaEvent::payloadHolds(std::size_t needed, const char* message) const {
    if (data.size() >= needed) return true;
    safeprint(message);
    return false;
}

MetaSequenceNumberEvent::MetaSequenceNumberEvent(double position, std::uint16_t number)
    : MetaSequenceNumberEvent() {
    this->position = position;
    setSequenceNumber(number);
}

std::uint16_t MetaSequenceNumberEvent::getSequenceNumber() const {
    // A default-built event declares length 2 but has no data, so until set this prints the
    // message and returns 0; {0x01, 0x02} gives 258.
    if (!payloadHolds(2, "Fehler: Das Sequenznummer Event ist nicht initialisiert.")) return 0;
    return static_cast<std::uint16_t>(data[0] * 256 + data[1]);
}

void MetaSequenceNumberEvent::setSequenceNumber(std::uint16_t number) {
    replacePayload({static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF)});
}

void MetaSequenceNumberEvent::dumpout() const {
    MetaEvent::dumpout();
    std::uint16_t number = getSequenceNumber();
    safeprint("\t\tnumber: " + std::to_string(number) + ".");
}
