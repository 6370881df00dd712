#pragma once

#include <QWidget>

namespace torvana {

// Two thin lines with a word between them ("oder"); read only as its word.
class AuthOrDivider : public QWidget
{
    Q_OBJECT

public:
    explicit AuthOrDivider(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace torvana
