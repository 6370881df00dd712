#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace torvana {

class TextLabel;

// Shown above an invoice or offer while the service has a newer state of it than the
// page; offers reloading. The page owns the conflict and reloading flags and rebuilds the
// banner when they change.
class DocumentConflictBanner : public QWidget
{
    Q_OBJECT

public:
    // subject: "Diese Rechnung" or "Dieses Angebot".
    DocumentConflictBanner(const QString &subject, std::function<void()> onReload, bool reloading,
                           QWidget *parent = nullptr);

    QString message() const;
    static QString messageFor(const QString &subject);
    bool isReloading() const { return m_reloading; }
    QPushButton *reloadButton() const { return m_reload; }
    TextLabel *messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_subject;
    std::function<void()> m_onReload;
    bool m_reloading;
    TextLabel *m_message;
    QPushButton *m_reload;
};

// Asks whether to reload a document that was changed meanwhile; noun: "Rechnung" or
// "Angebot". Yes only when the user chose to reload.
QCoro::Task<bool> showDocumentConflictDialog(QWidget *context, QString noun);

} // namespace torvana
