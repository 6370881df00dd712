#pragma once

#include "kit/app_text_field.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class LiveAnnouncer;
class SheetChoiceChip;
class TextLabel;

// The save state under the company pages' action bar: a dot and a line of text, amber
// while there are unsaved changes, green otherwise. Screen readers hear every change.
class CompanyStatusLine : public QWidget
{
    Q_OBJECT

public:
    CompanyStatusLine(const QString &text, bool unsaved, QWidget *parent = nullptr);
    void setState(const QString &text, bool unsaved);
    QString text() const;
    bool isUnsaved() const { return m_unsaved; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_text;
    LiveAnnouncer *m_announcer;
    bool m_unsaved;
};

// The bottom bar of the company pages: an optional status line over the buttons. With a
// secondary button both share the row while there is room, else the primary goes on top.
class CompanyActionBar : public QWidget
{
    Q_OBJECT

public:
    // The bar takes over the buttons and the status line.
    CompanyActionBar(QWidget *primary, QWidget *secondary = nullptr, CompanyStatusLine *status = nullptr,
                     QWidget *parent = nullptr);
    bool isStacked() const { return m_stacked; }
    CompanyStatusLine *statusLine() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QWidget *m_primary;
    QWidget *m_secondary;
    CompanyStatusLine *m_status;
    QWidget *m_content;
    QBoxLayout *m_buttons;
    bool m_stacked = false;
};

// A light blue note with a lock icon, a bold title and a message.
class CompanyNoticeBox : public QWidget
{
    Q_OBJECT

public:
    CompanyNoticeBox(const QString &title, const QString &message, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row with a title, an optional subtitle and a switch; the whole row toggles.
class CompanySwitchRow : public QAbstractButton
{
    Q_OBJECT

public:
    CompanySwitchRow(const QString &title, const QString &subtitle, bool value,
                     std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
    std::function<void(bool)> m_onChanged;
};

// The caption of an input, hidden from screen readers (the input names itself).
class CompanyFieldLabel : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyFieldLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    TextLabel *m_text;
};

// A labelled row of choice chips, one per option; choosing another option reports its value.
class CompanyChoicePills : public QWidget
{
    Q_OBJECT

public:
    using Options = QList<QPair<QString, QString>>; // value, label; in display order
    CompanyChoicePills(const QString &label, const QString &selected, Options options,
                       std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    void setSelected(const QString &value);
    QString selected() const { return m_selected; }
    SheetChoiceChip *chip(const QString &value) const;

private:
    QString m_label;
    QString m_selected;
    Options m_options;
    std::function<void(const QString &)> m_onChanged;
    QList<SheetChoiceChip *> m_chips;
};

// A small square filled with the colour that a "#RRGGBB" text names, white otherwise.
class CompanyColorSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyColorSwatch(const QString &text = QString(), QWidget *parent = nullptr);
    void setColorText(const QString &text);
    // The colour of "#" and six hexadecimal digits (blanks around ignored), else nothing.
    static std::optional<QColor> parse(const QString &text);
    QColor shownColor() const;
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
};

// Two inputs side by side in the given shares from the minimum width (divided by the
// text scale) on, one under the other below it.
class CompanyFieldPair : public QWidget
{
    Q_OBJECT

public:
    CompanyFieldPair(QWidget *first, QWidget *second, int minimumWidth, int firstFlex, int secondFlex,
                     QWidget *parent = nullptr);
    bool isStacked() const;
};

// How a company text input is set up; the rest is the kit field's.
struct CompanyTextFieldOptions
{
    QString key;
    QString label;
    QString hint;
    QString explanation;
    QString suffix;
    bool colorSwatch = false;
    FieldValidator validator;
    std::function<void(const QString &)> onChanged;
    FieldKeyboardType keyboardType = FieldKeyboardType::text;
    FieldCapitalization capitalization = FieldCapitalization::none;
    bool autocorrect = true;
    bool tabularFigures = false;
};

// A labelled text input of the company form, with an explanation under it, an optional
// suffix and an optional colour swatch in front that follows the text.
class CompanyTextField : public AppTextField
{
    Q_OBJECT

public:
    explicit CompanyTextField(CompanyTextFieldOptions options, QWidget *parent = nullptr);
    void setExplanation(const QString &text) { setHelperText(text); }
    CompanyColorSwatch *swatch() const { return m_swatch; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAdornments();

    CompanyColorSwatch *m_swatch = nullptr;
    TextLabel *m_suffix = nullptr;
};

} // namespace torvana
