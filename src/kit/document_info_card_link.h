#pragma once

#include "kit/icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace torvana {

class TextLabel;

// The footer of a document info card that leads elsewhere: an optional icon, the label
// and a chevron, all one button at least 48 high.
class DocumentInfoCardLink : public QWidget
{
    Q_OBJECT

public:
    DocumentInfoCardLink(const QString &label, std::function<void()> onTap,
                         std::optional<Icon> icon = std::nullopt, QWidget *parent = nullptr);

    QString label() const;
    TextLabel *labelWidget() const { return m_label; }
    bool hasIcon() const { return m_icon.has_value(); }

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
    bool event(QEvent *event) override;

private:
    QRect labelRect(int width) const;

    TextLabel *m_label;
    std::function<void()> m_onTap;
    std::optional<Icon> m_icon;
};

} // namespace torvana
