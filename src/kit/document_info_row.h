#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace torvana {

class TextLabel;

// One labelled value line of a document info card, with a thin rule above it. Wide
// rows put the label on the left (at most half the width) and the value at the end;
// narrow ones, and every row with a value part of its own, put the label above the
// value. With a tap action the whole row is one link.
class DocumentInfoRow : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<void()> onTap;
        // What a screen reader says for the link.
        QString announcement;
        // Shown in place of the value text (e.g. formatted notes); the row takes it over.
        QWidget *valuePart = nullptr;
    };

    DocumentInfoRow(const QString &label, const QString &value, QWidget *parent = nullptr);
    DocumentInfoRow(const QString &label, const QString &value, Options options, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    TextLabel *labelWidget() const { return m_label; }
    // The value text; absent when a value part replaces it.
    TextLabel *valueWidget() const { return m_value; }
    QWidget *valuePart() const { return m_valuePart; }
    bool isLink() const { return bool(m_onTap); }
    // Whether the label stands above the value.
    bool isStacked() const { return isNarrowAt(width()); }
    bool isNarrowAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

public slots:
    void tap();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Placement
    {
        QRect label;
        QRect value;
        int height = 0;
    };

    Placement place(int width) const;
    QWidget *shownValue() const;
    int labelWidthFor(int width) const;

    TextLabel *m_label;
    TextLabel *m_value = nullptr;
    QWidget *m_valuePart = nullptr;
    std::function<void()> m_onTap;
};

} // namespace torvana
