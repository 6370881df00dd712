#pragma once

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace torvana {

class ButtonBusyState;

// The onboarding's app bar: the title (with the company's name below it on handsets),
// a refresh button that turns while the data reload, and the sign-out button.
class OnboardingTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingTopBar(QWidget *parent = nullptr);

    // A handset title grows at most a little with the text scale and shows the subtitle.
    void setTitle(const QString &title, const QString &subtitle, bool handset);
    void setRefreshing(bool refreshing);
    // A back button when the page stands above another one.
    void setBackVisible(bool visible);

    QToolButton *backButton() const { return m_back; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *signOutButton() const { return m_signOut; }

signals:
    void backRequested();
    void refreshRequested();
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
    QWidget *m_title = nullptr;
    QToolButton *m_back;
    QToolButton *m_refresh;
    QToolButton *m_signOut;
    ButtonBusyState *m_refreshBusy;
};

} // namespace torvana
