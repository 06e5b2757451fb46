/*
 * Decodes encoded bytes into an optional UIImage, and shows one in a label that stretches it to
 * the label's size.
 */
#include "platform/ui/UIImage.h"

#include <QPixmap>

std::optional<UIImage> UIImage::imageWithData(const std::vector<std::uint8_t>& bytes) {
    // Empty input is refused before any decoding is tried.
    if (bytes.empty()) return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size())) || image.isNull()) return std::nullopt;
    return UIImage(std::move(image));
}

UIImageView::UIImageView(QWidget* parent) : QLabel(parent) {
    // The pixmap then fills the whole label.
    setScaledContents(true);
}

void UIImageView::setImage(std::optional<UIImage> image) {
    image_ = std::move(image);
    if (image_)
        setPixmap(QPixmap::fromImage(image_->qImage()));
    else
        clear();
}
