#pragma once

#include "kit/icons.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;

// A radio-style card: icon in a circle, title over subtitle, a radio mark at the end.
// It shows the chosen flag it is given and reports taps; the caller chooses.
class AppChoiceCard : public QAbstractButton
{
    Q_OBJECT

public:
    AppChoiceCard(const QString &title, const QString &subtitle, std::optional<IconKind> icon, bool chosen,
                  std::function<void()> onTap, const QString &key = QString(), QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return isChecked(); }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    IconTile *iconTile() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    IconTile *m_icon = nullptr;
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    QWidget *m_radio;
    QHBoxLayout *m_row;
    std::function<void()> m_onTap;
};

} // namespace torvana
