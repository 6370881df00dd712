#pragma once

#include <QWidget>

#include <functional>

namespace torvana {

class AuthTextLink;
class TextLabel;

// A centred line of a leading text and a link ("Noch kein Konto?" "Konto erstellen");
// the link moves below the text when both do not fit on one line.
class AuthInlineLink : public QWidget
{
    Q_OBJECT

public:
    AuthInlineLink(const QString &leadingText, const QString &linkLabel, std::function<void()> action,
                   QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    TextLabel *leadingLabel() const { return m_leading; }
    AuthTextLink *link() const { return m_link; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool fitsOnOneLine(int width) const;
    void place();

    TextLabel *m_leading;
    AuthTextLink *m_link;
};

} // namespace torvana
