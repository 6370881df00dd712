#pragma once

#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QVariantAnimation;

namespace torvana {

class AuthCodeBoxes;
class IconView;
class TextLabel;

// A six-digit code entry shown as six boxes over one invisible input. The input
// takes digits only (typed or pasted; anything else is dropped) and at most six;
// the box where the next digit goes is marked while the field has the focus.
class AuthCodeField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLength = 6;

    explicit AuthCodeField(const QString &label, QWidget *parent = nullptr);

    QString code() const;
    void setCode(const QString &code);
    // Absent or blank: no error line.
    void setErrorText(std::optional<QString> error);
    std::optional<QString> errorText() const;
    bool hasError() const;
    // Focuses the input when the field is first shown.
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }

    // The box that takes the next digit (the last one once all are typed), while the
    // field is enabled and focused; none otherwise.
    std::optional<int> activeBox() const;

    QLineEdit *input() const { return m_input; }
    TextLabel *caption() const { return m_caption; }
    TextLabel *errorLabel() const { return m_errorText; }
    AuthCodeBoxes *boxes() const { return m_boxes; }

signals:
    void codeChanged(const QString &code);
    // Return pressed in the input.
    void submitted();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    TextLabel *m_caption;
    QWidget *m_stack;
    AuthCodeBoxes *m_boxes;
    QLineEdit *m_input;
    QWidget *m_errorRow;
    IconView *m_errorIcon;
    TextLabel *m_errorText;
    std::optional<QString> m_error;
    bool m_autofocus = false;
    bool m_focusedOnce = false;
};

// The painted row of boxes of AuthCodeField.
class AuthCodeBoxes : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QColor border;
        QColor ground;
        double glow = 0; // 0 to 1
    };

    explicit AuthCodeBoxes(QWidget *parent = nullptr);

    void setState(const QString &code, std::optional<int> active, bool error, bool enabled);
    // What box i is heading for; the painted look follows over 140 ms.
    Look targetLook(int index) const { return m_to[index]; }
    QRectF boxRect(int index) const;
    QString code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look currentLook(int index) const;

    QString m_code;
    bool m_enabled = true;
    std::array<Look, AuthCodeField::kLength> m_from{};
    std::array<Look, AuthCodeField::kLength> m_to{};
    double m_progress = 1.0;
    QVariantAnimation *m_animation;
};

} // namespace torvana
