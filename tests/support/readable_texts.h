#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace torvana::test {

// Every text a person or a screen reader can get from the widget and its children:
// accessible names, tooltips, keys, label and button texts, field contents.
inline QStringList readableTexts(QWidget *root)
{
    QStringList texts;
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        texts << widget->accessibleName() << widget->toolTip() << widget->objectName();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->text();
    }
    return texts;
}

} // namespace torvana::test
