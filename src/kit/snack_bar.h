#pragma once

#include "kit/feedback.h"

#include <QColor>
#include <QWidget>

namespace torvana {

class IconTile;
class TextLabel;

// The floating bar of one snack message: the severity's icon and the text in white on
// the severity's colour.
class SnackBar : public QWidget
{
    Q_OBJECT

public:
    explicit SnackBar(const AppNotice &notice, QWidget *parent = nullptr);

    const AppNotice &notice() const { return m_notice; }
    QString text() const;
    QColor background() const;

    static QColor colorFor(FeedbackSeverity severity);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppNotice m_notice;
    IconTile *m_icon;
    TextLabel *m_text;
};

} // namespace torvana
