#pragma once

#include <QColor>
#include <QLabel>

#include <array>
#include <optional>

namespace torvana {

// The kit's text control. It always shows its text as plain text (never as HTML,
// whatever the text looks like), draws it in its own colour and line height, and can
// be limited to a number of lines that ends in an ellipsis.
class TextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TextLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Font size in logical pixels and weight (400, 600, 700).
    void setTextFont(double pixelSize, int weight);
    void setTextColor(const QColor &color);
    QColor textColor() const;
    // Line height as a multiple of the font size; 0 keeps the font's own line spacing.
    void setLineHeight(double factor);
    // At most this many lines, the last one cut with an ellipsis; 0 means no limit.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Wrapped text breaks at word boundaries and, for a single long word, anywhere.
    void setWrapping(bool wrap);
    // One line that is drawn smaller instead of being cut when its width is short (a key
    // figure); only for text that does not wrap. Its height stays that of the full size.
    void setShrinkToFit(bool shrink);
    // The scale the text is drawn at: 1, or less while it shrinks to fit.
    double shrinkFactor() const;

    // How many lines the text takes at the current width, after the line limit.
    int visibleLineCount() const;
    // Whether the line limit or the width cut text off.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout
    {
        QList<QString> lines; // what each shown line holds, ellipsis included
        bool elided = false;
        double naturalWidth = 0;
    };

    // The lines at an inner width, remembered per width.
    struct LayoutAt
    {
        int width = -1;
        Layout layout;
    };

    Layout layoutFor(double width) const;
    const Layout &shownLayout(int width) const;
    int textHeightFor(int width) const;
    double lineBox() const;
    double baselineInBox() const;
    void invalidate();
    void dropMeasures() const;
    void dropMeasuresIfTextChanged() const;

    QColor m_color;
    double m_lineHeight = 0;
    int m_maxLines = 0;
    bool m_shrinkToFit = false;

    // Layouts ask for sizes many times per pass, often alternating between a few
    // widths; every measure below holds for m_measuredText with the current font,
    // line height, line limit and wrapping.
    mutable QString m_measuredText;
    mutable std::optional<QSize> m_naturalSize; // inner size without a width limit
    mutable QList<double> m_paragraphWidths;    // each line of the text without wrapping
    mutable std::array<LayoutAt, 4> m_layouts;
    mutable int m_nextLayout = 0;
    mutable double m_lineBox = -1;
    mutable double m_shortestWidth = -1; // "Abc…", the narrowest a cut text gets
};

} // namespace torvana
