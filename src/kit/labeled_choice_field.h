#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;

namespace torvana {

class TextLabel;

// A labelled drop-down of a form (customer, document header, series). Values are texts;
// each entry shows its label.
class LabeledChoiceField : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        QString label;
        QString value;
    };

    LabeledChoiceField(const QString &label, const QString &key, QWidget *parent = nullptr);

    // Replaces the entries and selects the value (the first entry when it is not listed);
    // no change is reported.
    void setEntries(const QList<Entry> &entries, const QString &selected);
    QString value() const;
    void setLabel(const QString &label);

    QComboBox *comboBox() const { return m_combo; }
    TextLabel *labelWidget() const { return m_label; }

signals:
    // The user chose an entry.
    void chosen(const QString &value);

private:
    TextLabel *m_label;
    QComboBox *m_combo;
    bool m_filling = false;
};

} // namespace torvana
