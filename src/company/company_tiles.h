#pragma once

#include "company/company_access.h"

#include <QPainterPath>
#include <QWidget>

namespace torvana {

// The initials of a company ("UN" without a name) on a rounded tile, tinted for the
// active company. Hidden from screen readers.
class CompanyInitialsTile : public QWidget
{
    Q_OBJECT

public:
    CompanyInitialsTile(const QString &companyName, bool active, QWidget *parent = nullptr);
    QString initialsText() const { return m_initials; }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    bool m_active;
};

// The child in a light blue box outlined by a dashed line: the empty state of the logo.
class CompanyDashedBox : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyDashedBox(QWidget *child, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath dashesFor(const QSize &size) const;

    QSize m_pathSize;
    QPainterPath m_dashes;
};

// The pill of a member's role: "Owner" in blue, "Mitglied" in blue-grey.
QWidget *createCompanyRolePill(CompanyAccessRole role, QWidget *parent = nullptr);

} // namespace torvana
