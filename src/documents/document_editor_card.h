#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QWidget;

namespace torvana {

class IconView;

enum class DocumentEditorCardStatus { none, complete, error };

// A section card of the phone editors: a bold title (with " (optional)"), a completeness
// icon, the body and footer rows each under a thin rule. A footer row that is hidden takes
// its rule with it.
class DocumentEditorCard : public QWidget
{
    Q_OBJECT

public:
    DocumentEditorCard(const QString &title, bool optional, DocumentEditorCardStatus status,
                       const QList<QWidget *> &children, const QList<QWidget *> &footer = {},
                       QWidget *parent = nullptr);

    // The editor keeps its cards while the person types; only the mark follows.
    void setStatus(DocumentEditorCardStatus status);
    DocumentEditorCardStatus status() const { return m_status; }
    // The shown status icon; none for the status none.
    QWidget *statusIcon() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentEditorCardStatus m_status = DocumentEditorCardStatus::none;
    IconView *m_statusIcon = nullptr;
    QList<QPair<QWidget *, QWidget *>> m_footerRules; // footer row, its rule
};

// The phone frame is used below 600 logical pixels of window width.
bool isDocumentEditorHandset(const QWidget *context);

} // namespace torvana
