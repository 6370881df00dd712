#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

namespace torvana {

// The client's drop-down, the one look of every choice in a form, list or dialog: the field's
// rounded frame (the theme's style sheet) with the kit's chevron at its end. It takes the mouse
// wheel only while it has the keyboard focus: a wheel turned over it while the page scrolls past
// moves the page, not the choice. A click or Tab gives it the focus; the wheel alone never does.
// Its popup is made when it is first needed, not when the box or a widget above it moves into
// a page.
class AppComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit AppComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The style the box was last restyled for.
    QPointer<QStyle> m_style;
};

// One entry of a drop-down: the text shown and the value it stands for.
using ComboOption = QPair<QString, QString>;

// Gives the drop-down these entries and selects the value (the first entry when none has it),
// without reporting a choice. Entries it already shows stay as they are: a list page sets its
// drop-downs on every answer, and most answers change none of them.
void setComboOptions(QComboBox *box, const QList<ComboOption> &options, const QString &current);

} // namespace torvana
