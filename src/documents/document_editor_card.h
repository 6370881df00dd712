#pragma once

#include <QList>
#include <QWidget>

class QWidget;

namespace torvana {

enum class DocumentEditorCardStatus { none, complete, error };

// A section card of the phone editors: a bold title (with " (optional)"), a completeness
// icon, the body and footer rows each under a thin rule.
class DocumentEditorCard : public QWidget
{
    Q_OBJECT

public:
    DocumentEditorCard(const QString &title, bool optional, DocumentEditorCardStatus status,
                       const QList<QWidget *> &children, const QList<QWidget *> &footer = {},
                       QWidget *parent = nullptr);

    QWidget *statusIcon() const { return m_statusIcon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_statusIcon = nullptr;
};

// The phone frame is used below 600 logical pixels of window width.
bool isDocumentEditorHandset(const QWidget *context);

} // namespace torvana
