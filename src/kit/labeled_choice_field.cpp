/*
 * Stacks a caption over a drop-down and turns the combo box's index changes into the chosen()
 * signal, which carries the value of the current entry. Labels are the visible item texts and
 * values are their item data. While setEntries() refills the box, m_filling holds the signal back.
 */
#include "kit/labeled_choice_field.h"

#include "kit/app_combo_box.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace torvana {

LabeledChoiceField::LabeledChoiceField(const QString &label, const QString &key, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_combo(new AppComboBox(this))
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    m_label->setTextFont(13, 600);
    m_label->setTextColor(colors::caption);
    m_label->setLineHeight(1.3);
    m_label->setContentsMargins(2, 0, 2, 6);
    column->addWidget(m_label);

    m_combo->setObjectName(key + QStringLiteral("-input"));
    m_combo->setAccessibleName(label);
    m_combo->setFont(kitFont(14, 400));
    // As tall as the form's text fields; the look is every drop-down's.
    m_combo->setMinimumHeight(48);
    column->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        // Picking the entry that is already current changes no index, so nothing is emitted then.
        if (!m_filling)
            emit chosen(value());
    });
}

void LabeledChoiceField::setEntries(const QList<Entry> &entries, const QString &selected)
{
    // clear(), the first addItem() and setCurrentIndex() can each change the index; without the
    // flag a refill would emit chosen() with passing values.
    m_filling = true;
    m_combo->clear();
    int index = 0;
    for (int i = 0; i < entries.size(); ++i) {
        m_combo->addItem(entries.at(i).label, entries.at(i).value);
        // The search runs to the end, so the last of several equal values wins. With values A, B,
        // C and "B" selected, the index is 1.
        if (entries.at(i).value == selected)
            index = i;
    }
    m_combo->setCurrentIndex(index);
    m_filling = false;
}

QString LabeledChoiceField::value() const
{
    // With no entries the current data is invalid and the result is an empty string.
    return m_combo->currentData().toString();
}

void LabeledChoiceField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_combo->setAccessibleName(label);
}

} // namespace torvana
