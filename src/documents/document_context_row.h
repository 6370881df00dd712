#pragma once

#include "kit/icons.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace torvana {

class TextLabel;

// One row of a document's recipient section on the desktop: the icon, then the label
// above the value. The value is selectable text, formatted notes, or a link that the
// whole row answers for.
class DocumentContextRow : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // The value is notes markup, shown formatted.
        bool richNotes = false;
        std::function<void()> onTap;
        QString announcement;
    };

    DocumentContextRow(Icon icon, const QString &label, const QString &value, Options options,
                       QWidget *parent = nullptr);

    QString label() const;
    QString value() const { return m_valueText; }
    TextLabel *labelWidget() const { return m_label; }
    // The value's widget: a text label, or the notes view.
    QWidget *valueWidget() const { return m_value; }
    bool isLink() const { return bool(m_onTap); }

public slots:
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TextLabel *m_label;
    QWidget *m_value;
    QString m_valueText;
    std::function<void()> m_onTap;
};

} // namespace torvana
