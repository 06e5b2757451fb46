/*
 * Fetches an image into a view over the shared URL session in three ways. Each completion holds
 * the view through a QPointer, so a view deleted before the reply is skipped. loadFrom reports
 * failures through debugprint and keeps the old image. requestImageFromURL prints errors on
 * standard output and otherwise always assigns whatever the data decodes to.
 */
#include "ui/support/ImageLoading.h"

#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "platform/ui/UIImage.h"
#include "support/Extensions.h"

#include <QPointer>


using namespace foundation;

void loadFrom(UIImageView& view, const std::string& URLAddress) {
    // Text that does not form a URL ends here, before any request is made.
    auto url = URL::URLWithString(URLAddress);
    if (!url) {
        debugprint("UIImageView::loadFrom() : Could not encode url string : " + URLAddress);
        return;
    }
    QPointer<UIImageView> weakView(&view);
    URLSession::sharedSession()
        ->dataTaskWithRequest(URLRequest{*url},
                              [weakView](std::optional<Data> data, ResponsePtr, std::optional<NSError> error) {
                                  // The completion runs off the GUI thread, so all decoding and
                                  // widget work is posted to the main run loop.
                                  dispatch::RunLoop::main().async([weakView, data = std::move(data), error] {
                                      if (!data || error) {
                                          debugprint("UIImageView::loadFrom() : Could not encode image data.");
                                          return;
                                      }
                                      auto image = UIImage::imageWithData(*data);
                                      // A decoded image whose view is gone falls through to the
                                      // same message as data that would not decode.
                                      if (image && weakView) {
                                          weakView->setImage(std::move(image));
                                          return;
                                      }
                                      debugprint("UIImageView::loadFrom() : Could not assign image.");
                                  });
                              })
        ->resume();
}

void getImageFromURLString(UIImageView& view, const std::string& imageURLString) {
    auto url = URL::URLWithString(imageURLString);
    // Unlike loadFrom, an unparsable string is dropped without any message.
    if (!url) return;
    requestImageFromURL(view, *url);
}

void requestImageFromURL(UIImageView& view, const URL& url) {
    QPointer<UIImageView> weakView(&view);
    URLSession::sharedSession()
        ->dataTaskWithRequest(
            URLRequest{url, URLRequestCachePolicy::UseProtocolCachePolicy, 60},
            [weakView](std::optional<Data> data, ResponsePtr response, std::optional<NSError> error) {
                // A transport error stops here: nothing is posted and the view keeps its image.
                if (error) {
                    dispatch::writeLine(stdout, error->localizedDescription());
                    return;
                }
                auto http = std::dynamic_pointer_cast<const HTTPURLResponse>(response);
                // Any status other than 200, or a response that is not HTTP, prints nothing but
                // still goes on to show the data.
                if (http && http->statusCode() == 200) dispatch::writeLine(stdout, "Fetched image successfully");
                dispatch::RunLoop::main().async([weakView, data = std::move(data)] {
                    if (weakView) weakView->setImage(data ? UIImage::imageWithData(*data) : std::nullopt);
                });
            })
        ->resume();
}
