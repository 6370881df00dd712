#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QScrollArea;
class QWidget;

namespace torvana {

// What the designer's status panel shows.
struct DesignerStatus
{
    qsizetype templateCount = 0;
    bool canCreate = false;
    // Absent without a selected company.
    std::optional<QString> companyName;
    QString activeTemplateName;
    QString workMode;
    QString limit;
    bool desktop = true;
};

// The colour of the template count: blue while another template fits, amber at the limit.
QColor designerCountColor(bool canCreate);

// The card on top of the designer: badges, then the active template, mode and limit.
QWidget *designerStatusPanel(const DesignerStatus &status);
// The designer's message: green with a check for a success, red with an error icon for a
// failure; the close control ("Hinweis schliessen") calls onClose.
QWidget *designerMessageBox(const QString &title, const QString &detail, bool error,
                            std::function<void()> onClose);
// A large bold title over a grey subtitle, with an optional control at the right.
QWidget *designerSectionHeader(const QString &title, const QString &subtitle, QWidget *trailing = nullptr);
// Lets the scroll area follow its content when wrapped texts grow taller: it watches only
// the content's minimum size, which such growth leaves as it was.
void followContentHeight(QScrollArea *scroll);
// Lays cards out in two columns where the grid is at least 920 wide, else in one, 10 apart.
QWidget *designerCardGrid(const QList<QWidget *> &cards);

} // namespace torvana
