#pragma once

#include <QWidget>

namespace torvana {

// A red pill with a count, "99+" from 100 on. Assistive technologies hear only its label.
class AppCountBadge : public QWidget
{
    Q_OBJECT

public:
    AppCountBadge(int count, const QString &semanticLabel, QWidget *parent = nullptr);

    static QString countText(int count);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace torvana
