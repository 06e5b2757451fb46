#pragma once
// Labels, text fields, buttons and sliders: Qt's widgets with the text in std::string and a
// button's tag and target. GUI thread only.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cstdint>
#include <functional>
#include <string>

class UILabel : public QLabel {
    Q_OBJECT
public:
    explicit UILabel(QWidget* parent = nullptr) : QLabel(parent) {}
    std::string text() const { return QLabel::text().toStdString(); }
    void setText(const std::string& text) { QLabel::setText(QString::fromStdString(text)); }
};

class UITextField : public QLineEdit {
    Q_OBJECT
public:
    explicit UITextField(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::string text() const { return QLineEdit::text().toStdString(); }
    void setText(const std::string& text) { QLineEdit::setText(QString::fromStdString(text)); }
};

class UIButton : public QPushButton {
    Q_OBJECT
public:
    explicit UIButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    std::int64_t tag = 0;
    // Called with the button on every click.
    void addTarget(std::function<void(UIButton*)> action) {
        connect(this, &QPushButton::clicked, this, [this, action = std::move(action)] { action(this); });
    }
};

// A horizontal slider whose value is a float between its minimum and maximum
// (0 and 1 unless set). The action runs on every change made by the user.
class UISlider : public QSlider {
    Q_OBJECT
public:
    explicit UISlider(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {
        setRange(0, STEPS);
    }
    float minimumValue = 0.0f;
    float maximumValue = 1.0f;
    float value() const { return minimumValue + (maximumValue - minimumValue) * float(QSlider::value()) / STEPS; }
    void setValue(float v) {
        const float span = maximumValue - minimumValue;
        QSlider::setValue(span > 0 ? int((v - minimumValue) / span * STEPS + 0.5f) : 0);
    }
    void addTarget(std::function<void(UISlider*)> action) {
        connect(this, &QSlider::valueChanged, this, [this, action = std::move(action)] { action(this); });
    }

private:
    static constexpr int STEPS = 1000;
};
