#pragma once

#include <QWidget>

namespace torvana {

// A key cap naming a keyboard shortcut ("Strg K", "Esc"): the label in small bold
// grey letters on a white box with a thin border. It is decoration; the control it
// belongs to announces the shortcut itself.
class KeyboardHint : public QWidget
{
    Q_OBJECT

public:
    explicit KeyboardHint(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
};

} // namespace torvana
