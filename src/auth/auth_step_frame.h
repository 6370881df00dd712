#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class AuthActionBar;
class AuthPrimaryButton;
class TextLabel;

// The frame of one sign-in step: a card form for wide windows and a full-page form
// for handsets (app bar, scrolling body with the footer at the bottom, action bar).
// The content and footer widgets survive a switch between the two forms.
class AuthStepFrame : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kBackTooltip = QStringLiteral("Zurück zur Anmeldung");

    explicit AuthStepFrame(bool handset, QWidget *parent = nullptr);

    void setHandset(bool handset);
    bool isHandset() const { return m_handset; }
    void setTitle(std::optional<QString> title);
    std::optional<QString> title() const { return m_titleText; }
    // Without an action the back button is disabled.
    void setBackAction(std::function<void()> action);
    // Space above the content in the handset form.
    void setTopSpacing(int spacing);
    int topSpacing() const { return m_topSpacing; }

    // The step's content, top to bottom; callers add widgets and spacing.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    void addFooter(QWidget *widget);
    bool hasFooter() const { return m_footerCount > 0; }
    // Takes ownership of the button.
    void setPrimaryButton(AuthPrimaryButton *button);
    AuthPrimaryButton *primaryButton() const { return m_primary; }

    QToolButton *backButton() const { return m_back; }
    // The title as shown: the card's own title, or the handset app bar's.
    TextLabel *titleLabel() const { return m_shownTitle; }
    QWidget *content() const { return m_content; }
    QWidget *footer() const { return m_footer; }
    // The scrolling body of the handset form; none in the card form.
    QScrollArea *scrollArea() const { return m_scroll; }
    AuthActionBar *actionBar() const { return m_actionBar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void releaseParts();
    int footerGap() const;

    bool m_handset;
    std::optional<QString> m_titleText;
    std::function<void()> m_backAction;
    int m_topSpacing = 0;
    int m_footerCount = 0;

    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    QWidget *m_footer;
    QVBoxLayout *m_footerLayout;
    AuthPrimaryButton *m_primary = nullptr;
    QToolButton *m_back;
    TextLabel *m_title;
    TextLabel *m_shownTitle = nullptr;

    QVBoxLayout *m_root;
    QWidget *m_shell = nullptr;
    // The space above the footer; none while there is no footer.
    QSpacerItem *m_footerSpace = nullptr;
    QScrollArea *m_scroll = nullptr;
    AuthActionBar *m_actionBar = nullptr;
};

} // namespace torvana
