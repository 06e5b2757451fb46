/*
 * Streams a text field as its set text or its fallback.
 */
#include "midi/model/DefaultedText.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const DefaultedText& text) { return out << text.view(); }
