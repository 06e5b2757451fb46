#pragma once
// An image decoded from bytes (PNG, JPEG, GIF, ... — whatever Qt's readers know),
// and a view that shows one. UIImage is a value, decodable on any thread; UIImageView
// is a widget of the GUI thread.

#include "platform/ui/CGGeometry.h"

#include <QImage>
#include <QLabel>

#include <cstdint>
#include <optional>
#include <vector>

class UIImage {
public:
    // None when the bytes are no image Qt can read.
    static std::optional<UIImage> imageWithData(const std::vector<std::uint8_t>& bytes);
    explicit UIImage(QImage image) : image_(std::move(image)) {}

    CGSize size() const { return CGSize{CGFloat(image_.width()), CGFloat(image_.height())}; }
    const QImage& qImage() const { return image_; }

private:
    QImage image_;
};

class UIImageView : public QLabel {
public:
    explicit UIImageView(QWidget* parent = nullptr);

    const std::optional<UIImage>& image() const { return image_; }
    // Shows the image scaled into the view; none empties the view.
    void setImage(std::optional<UIImage> image);

private:
    std::optional<UIImage> image_;
};
