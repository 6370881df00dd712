#pragma once

#include "kit/confirm_dialog_summary.h"
#include "kit/icons.h"

#include <QColor>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;

enum class ConfirmDialogTone { neutral, info, success, warning, danger };

// The colours and default icon of a tone: the light colour fills the icon circle, the
// strong one draws the icon and the confirm button.
struct ConfirmDialogLook
{
    QColor light;
    QColor strong;
    IconKind icon;
};

ConfirmDialogLook confirmDialogLook(ConfirmDialogTone tone);

struct ConfirmDialogOptions
{
    QString cancelLabel = QStringLiteral("Abbrechen");
    // Any set's icon before the confirm label (a step's own icon, as in the header).
    std::optional<Icon> confirmIcon;
    // Chooses the danger tone when no tone is given.
    bool destructive = false;
    // Shown below the message and the summary; the dialog takes it over.
    QWidget *details = nullptr;
    // Makes cancel the prominent button that has the focus.
    bool emphasizeCancel = false;
    std::optional<IconKind> icon;
    // An icon of a feature's own set in the header; it takes precedence over `icon`.
    std::optional<Icon> headerIcon;
    std::optional<ConfirmDialogSummaryData> summary;
    std::optional<ConfirmDialogTone> tone;
};

// The modal confirmation before a consequential step.
class ConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    // Result codes: confirm accepts, cancel answers Cancelled, any other way of closing rejects.
    static constexpr int Cancelled = 2;

    ConfirmDialog(const QString &confirmLabel, const QString &message, const QString &title,
                  ConfirmDialogOptions options = {}, QWidget *parent = nullptr);

    ConfirmDialogTone tone() const { return m_tone; }
    Icon headerIcon() const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Absent when the trimmed message is empty.
    TextLabel *messageLabel() const { return m_message; }
    QWidget *contentWidget() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConfirmDialogTone m_tone;
    IconTile *m_headerIcon;
    TextLabel *m_title;
    TextLabel *m_message = nullptr;
    QWidget *m_content;
    QScrollArea *m_scroll;
    QHBoxLayout *m_titleRow;
    QVBoxLayout *m_contentColumn;
    QHBoxLayout *m_actions;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

// Asks for confirmation in a modal dialog over the context's window. Yes when the user
// confirms, no when the user cancels, nothing when the dialog is dismissed (Escape, a
// click beside it); callers treat anything but yes as a refusal.
QCoro::Task<std::optional<bool>> confirmDialog(QWidget *context, QString confirmLabel, QString message,
                                               QString title, ConfirmDialogOptions options = {});

} // namespace torvana
