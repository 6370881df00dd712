#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

class InvoiceLineDraft;

// One free-text line offered as a new service template. Code, name and whether it is
// chosen are edited in the sheet; `saved` marks a draft the service has already stored,
// so that a retry after a partial failure posts only the rest.
struct ServiceTemplateDraft
{
    int lineNumber = 0;
    QString code;
    QString name;
    QString description;
    QString customUnitName;
    double unitPrice = 0;
    QString unitType;
    bool selected = true;
    bool saved = false;

    static ServiceTemplateDraft fromLine(const InvoiceLineDraft &line, int lineNumber, const QString &code);
    QJsonObject toRequest(qint64 companyId) const;
};

struct ServiceTemplateDraftErrors
{
    std::optional<QString> codeError;
    std::optional<QString> nameError;
    bool any() const { return codeError || nameError; }
};

// Upper case without any whitespace.
QString normalizeServiceTemplateCode(const QString &text);
// "A" and a whole number from 1 on, without leading zeros.
bool isServiceTemplateCodePattern(const QString &text);
// Lower case, whitespace runs as one blank, trimmed.
QString normalizeServiceTemplateCheckValue(const QString &text);

// The lines that no template covers, once per distinct content, each with the next free
// code ("A" and the smallest unused number).
QList<ServiceTemplateDraft> buildServiceTemplateDrafts(const QList<QJsonObject> &templates,
                                                       const QList<InvoiceLineDraft> &lines);

// The errors of each draft against the templates and the other chosen drafts; drafts
// not chosen (and those already saved) have none and do not count.
QList<ServiceTemplateDraftErrors> validateServiceTemplateDrafts(const QList<QJsonObject> &templates,
                                                                const QList<ServiceTemplateDraft> &drafts);

} // namespace torvana
