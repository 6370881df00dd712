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
    m_combo->setMinimumHeight(48);
    // Drawn like the form's text fields.
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { padding: 0px 13px; border: 1px solid %1; border-radius: 12px;"
                       " background-color: %2; color: %3; }"
                       "QComboBox:focus { border: 2px solid %4; padding: 0px 12px; }"
                       "QComboBox::drop-down { border: none; width: 32px; }")
            .arg(colors::fieldBorder.name(), colors::tile.name(), colors::ink.name(),
                 colors::primary.name()));
    column->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            emit chosen(value());
    });
}

void LabeledChoiceField::setEntries(const QList<Entry> &entries, const QString &selected)
{
    m_filling = true;
    m_combo->clear();
    int index = 0;
    for (int i = 0; i < entries.size(); ++i) {
        m_combo->addItem(entries.at(i).label, entries.at(i).value);
        if (entries.at(i).value == selected)
            index = i;
    }
    m_combo->setCurrentIndex(index);
    m_filling = false;
}

QString LabeledChoiceField::value() const
{
    return m_combo->currentData().toString();
}

void LabeledChoiceField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_combo->setAccessibleName(label);
}

} // namespace torvana
