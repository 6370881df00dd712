#pragma once

#include "kit/icons.h"

#include <QList>
#include <QString>

namespace torvana {

// The page a launch action opens: the first record's editor, or the list once there is one.
enum class OnboardingLaunchTarget {
    customerEditor,
    customerList,
    invoiceEditor,
    invoiceList,
    offerEditor,
    offerList
};

// A way to start working from the onboarding (customers, invoices, offers).
struct OnboardingLaunchAction
{
    Icon icon = Icon(IconKind::info);
    QString key;
    QString title;
    QString detail;
    OnboardingLaunchTarget target = OnboardingLaunchTarget::customerEditor;
};

// The three launch actions, in their order, worded from the counts.
QList<OnboardingLaunchAction> onboardingLaunchActions(qint64 customerCount, qint64 invoiceCount,
                                                      qint64 offerCount);

} // namespace torvana
