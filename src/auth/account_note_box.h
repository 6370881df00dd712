#pragma once

#include "auth/account_tones.h"

#include <QWidget>

#include <optional>

class QSpacerItem;

namespace torvana {

class TextLabel;

// A tinted note on the account pages: an icon, an optional bold title, the text and an
// optional button under it.
class AccountNoteBox : public QWidget
{
    Q_OBJECT

public:
    // Without an icon the tone's own sign is shown; an empty title is left out.
    AccountNoteBox(AccountNoteTone tone, const QString &title, const QString &text,
                   std::optional<AuthIconView::Kind> icon = std::nullopt, QWidget *button = nullptr,
                   QWidget *parent = nullptr);

    AccountNoteTone tone() const { return m_tone; }
    AccountToneColors toneColors() const;
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *textLabel() const { return m_text; }
    AuthIconView::Kind icon() const { return m_icon; }
    // Where the icon is painted.
    QRect iconRect() const;
    QWidget *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountNoteTone m_tone;
    AuthIconView::Kind m_icon;
    QSpacerItem *m_iconSlot;
    TextLabel *m_title = nullptr;
    TextLabel *m_text;
    QWidget *m_button;
};

} // namespace torvana
