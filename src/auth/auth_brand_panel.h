#pragma once

#include <QWidget>

namespace torvana {

class BrandLogoCard;
class MadeInAustriaBadge;
class TorvanaWordmark;

// The blue panel beside the sign-in form on wide windows: wordmark card, headline,
// feature pills and the "Made in Austria" badge.
class AuthBrandPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kHeadline = QStringLiteral("Dein Büro für Rechnungen, Angebote und Kunden.");
    static inline const QString kSubline = QStringLiteral("Schnell einsteigen, sauber weiterarbeiten.");

    explicit AuthBrandPanel(QWidget *parent = nullptr);

    TorvanaWordmark *wordmark() const { return m_wordmark; }
    MadeInAustriaBadge *badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TorvanaWordmark *m_wordmark;
    MadeInAustriaBadge *m_badge;
    BrandLogoCard *m_logoCard = nullptr;
};

} // namespace torvana
