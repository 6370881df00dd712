#pragma once

#include "auth/account_tones.h"

#include <QWidget>

namespace torvana {

class TextLabel;

// A state of the account at a glance: a tinted icon tile, a bold title and a grey line
// under it.
class AccountStatusRow : public QWidget
{
    Q_OBJECT

public:
    AccountStatusRow(AuthIconView::Kind icon, const QString &title, const QString &subtitle,
                     AccountStatusTone tone, QWidget *parent = nullptr);

    AccountStatusTone tone() const { return m_tone; }
    AccountToneColors toneColors() const;
    QWidget *tile() const { return m_tile; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    AccountStatusTone m_tone;
    QWidget *m_tile;
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

} // namespace torvana
