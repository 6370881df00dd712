#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;

namespace torvana {

// Asks which member becomes the new owner of a shared company.
class OwnershipTransferDialog : public QDialog
{
    Q_OBJECT

public:
    // The candidates are never empty; the first one is chosen at the start.
    OwnershipTransferDialog(const QString &companyName, QList<QJsonObject> candidates,
                            QWidget *parent = nullptr);

    // The candidate chosen now.
    std::optional<QJsonObject> chosen() const;
    QComboBox *ownerChoice() const { return m_choice; }

    // The label of a member in the choice: name, else e-mail, else "Benutzer".
    static QString memberLabel(const QJsonObject &member);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QJsonObject> m_candidates;
    qint64 m_selectedUserId = 0;
    QComboBox *m_choice;
};

// Shows the dialog over the context; the chosen member, nothing when it was cancelled.
QCoro::Task<std::optional<QJsonObject>> chooseNewOwner(QWidget *context, QString companyName,
                                                       QList<QJsonObject> candidates);

} // namespace torvana
