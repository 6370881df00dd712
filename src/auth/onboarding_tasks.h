#pragma once

#include "kit/icons.h"
#include "kit/page_directory.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// The page a set-up task opens.
enum class OnboardingTaskTarget { companyEditor, invoiceDesigner, serviceTemplates };

// One set-up task of a new company, derived from the company and the counts each time
// the checklist is shown; never stored.
struct OnboardingTask
{
    int number = 0;
    Icon icon = Icon(IconKind::info);
    QString title;
    QString description;
    QString status;
    bool done = false;
    bool enabled = false;
    // Optional tasks do not count towards the progress.
    bool optional = false;
    QString actionLabel;
    OnboardingTaskTarget target = OnboardingTaskTarget::companyEditor;
    // The section the company editor shows first.
    CompanyEditorSection section = CompanyEditorSection::identity;
};

// How far the required tasks are.
struct OnboardingProgress
{
    int done = 0;
    int required = 0;
    // done / required, 1 without required tasks.
    double fraction = 1;

    bool complete() const { return done >= required; }
    // "3 von 6 Pflichtschritten erledigt".
    QString doneText() const;
    // "Noch 3 Schritte, dann ist dein Unternehmen startklar." and its variants.
    QString remainingText() const;
};

// The seven tasks in their order, read tolerantly from the company's JSON (none while
// the account has no company yet).
QList<OnboardingTask> onboardingTasks(const std::optional<QJsonObject> &company, qint64 serviceTemplateCount);

OnboardingProgress onboardingProgress(const QList<OnboardingTask> &tasks);

// The first open, enabled required task, else the first open, enabled optional one
// (unless only required ones are wanted), else nothing.
std::optional<OnboardingTask> onboardingNextTask(const QList<OnboardingTask> &tasks,
                                                 bool requiredOnly = false);

// How the company's business type reads ("Einzelunternehmer (e.U.)", "GmbH" …).
QString onboardingBusinessTypeLabel(const QJsonObject &company);
// The company's invoice template as the user knows it ("MINIMAL MODERN").
QString onboardingTemplateLabel(const QJsonObject &company);

} // namespace torvana
