#pragma once
// Labels, text fields and buttons: Qt's widgets with the text in std::string and a
// button's tag and target. GUI thread only.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
