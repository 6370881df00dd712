#pragma once

#include "documents/service_template_drafts.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

namespace torvana {

class AppController;
class AppTextField;
class InfoBox;
class InvoiceLineDraft;

// The sheet that offers free-text lines of a new invoice as service templates: the user
// chooses lines, gives each a code and a name, and saves them or goes on without.
// It closes with true when the invoice should be created.
class ServiceTemplateSaveSheet : public QWidget
{
    Q_OBJECT

public:
    ServiceTemplateSaveSheet(AppController &controller, qint64 companyId, QList<QJsonObject> templates,
                             QList<ServiceTemplateDraft> drafts, QWidget *parent = nullptr);

    const QList<ServiceTemplateDraft> &drafts() const { return m_drafts; }
    bool isSaving() const { return m_saving; }
    QString saveError() const { return m_saveError; }

    QCoro::Task<void> saveSelected();

private:
    struct Card
    {
        QCheckBox *check = nullptr;
        AppTextField *code = nullptr;
        AppTextField *name = nullptr;
    };

    void refresh();
    void codeEdited(int index, const QString &text);

    QPointer<AppController> m_controller;
    qint64 m_companyId;
    QList<QJsonObject> m_templates;
    QList<ServiceTemplateDraft> m_drafts;
    QList<Card> m_cards;
    bool m_saving = false;
    QString m_saveError;
    QHBoxLayout *m_badgeRow;
    QWidget *m_badge = nullptr;
    QWidget *m_errorHost;
    InfoBox *m_errorBox = nullptr;
    QPushButton *m_skip;
    QPushButton *m_save;
};

// Offers the lines that no template of the selected company covers. Answers whether the
// invoice should be created: true without company, lines or such lines, when the check
// fails (with a snack), after "Ohne Vorlagen speichern" or a save; false when the sheet
// is dismissed or the page went away.
QCoro::Task<bool> maybeSaveInvoiceLineServiceTemplates(AppController &controller, QWidget *context,
                                                       QList<InvoiceLineDraft> lines);

} // namespace torvana
