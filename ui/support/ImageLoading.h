#pragma once
// Filling an image view from a URL. Any thread may call these; the network is read on
// the shared URL session's queue, never on the GUI thread, and the image is decoded
// and assigned on the main run loop. The view is held weakly: a view deleted in the
// meantime is left alone.

#include "platform/foundation/URL.h"

#include <string>

class UIImageView;

// Reports failures through debugprint.
void loadFrom(UIImageView& view, const std::string& URLAddress);
// Does nothing for text that is no URL; otherwise runs requestImageFromURL.
void getImageFromURLString(UIImageView& view, const std::string& imageURLString);
// Prints the fetch's error, or "Fetched image successfully" for status 200, on
// standard output; then shows whatever the data decodes to (nothing when no image).
void requestImageFromURL(UIImageView& view, const foundation::URL& url);
